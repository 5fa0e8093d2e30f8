// The arguments of the server's `lirn.convertCedarToLirn` command. The
// server wants the Cedar file's URI as a string; VS Code passes a `Uri`
// object from a context menu and nothing from the command palette, where the
// file meant is the one in the active editor.

interface UriLike {
  scheme: string;
  toString(): string;
}

function isUriLike(value: unknown): value is UriLike {
  return typeof value === 'object' && value !== null && typeof (value as UriLike).scheme === 'string';
}

// Absent when there is no file to name: the command then does not reach the
// server at all.
export function convertArguments(args: readonly unknown[], activeUri: string | undefined): string[] | undefined {
  const first = args[0];
  if (typeof first === 'string' && first !== '') return [first];
  if (isUriLike(first)) return [first.toString()];
  return activeUri !== undefined ? [activeUri] : undefined;
}
