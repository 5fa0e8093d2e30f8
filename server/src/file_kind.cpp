#include "file_kind.hpp"

namespace lirn::server {

bool is_cedarschema_uri(std::string_view uri) { return uri.ends_with(".cedarschema"); }

bool is_cedar_uri(std::string_view uri) { return uri.ends_with(".cedar"); }

bool is_lirn_test_uri(std::string_view uri) { return uri.ends_with(".lirn"); }

}  // namespace lirn::server
