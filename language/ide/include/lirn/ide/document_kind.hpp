// The kind of a document, decided from its name alone (a URI or a path; the
// editor's languageId is never consulted). The language server, the
// command-line tool, the diagnostics and the Cedar features all ask here, so
// a file is never Cedar for one of them and Lirn for another. Pure
// functions, thread-safe.
#pragma once

#include <optional>
#include <string_view>

namespace lirn {

enum class DocumentKind { Lirn, CedarPolicy, CedarSchema };

// The kind a name's suffix states (case-sensitive, on the whole text, query
// and fragment included): ".lirn", ".cedar" or ".cedarschema"; none for any
// other name.
std::optional<DocumentKind> named_document_kind(std::string_view uri_or_path);

// As named_document_kind, with every other name read as Lirn: an editor may
// open an unsaved buffer ("untitled:Untitled-1") in Lirn mode.
DocumentKind document_kind(std::string_view uri_or_path);

// Inline tests run only for names that say Lirn (".lirn").
bool runs_inline_tests(std::string_view uri_or_path);

// The suffix that names a kind, with its dot: ".lirn", ".cedar", ".cedarschema".
std::string_view document_suffix(DocumentKind kind);

}  // namespace lirn
