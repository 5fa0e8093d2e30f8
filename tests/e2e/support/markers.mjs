// Position-marked sources for the editor-feature suites: "^" marks a cursor
// and "[[...]]" a range; "$name^" and "$name[[...]]" name them (unnamed ones
// are under ""). The markers are stripped; positions come out as LSP
// positions in the unit asked for ('utf-16' as the client library's default,
// 'utf-8' or 'utf-32'), lines split at "\n".
//
//   const m = marked('allow $r[[read]] if principal.^name == "x";');
//   m.text            -> the source without markers
//   m.point('')       -> { line, character } of the only unnamed cursor
//   m.range('r')      -> { start, end } of the only range named r
//   m.points(name), m.ranges(name) -> every one, in source order
export function marked(source, unit = 'utf-16') {
  let text = '';
  const points = new Map();
  const ranges = new Map();
  const open = [];
  const push = (map, name, value) => map.set(name, [...(map.get(name) ?? []), value]);
  for (let i = 0; i < source.length; ) {
    let name = '';
    if (source[i] === '$') {
      const m = /^\$(\w+)(?=\^|\[\[)/.exec(source.slice(i));
      if (m) {
        name = m[1];
        i += m[0].length;
      }
    }
    if (source[i] === '^') {
      push(points, name, text.length);
      i += 1;
    } else if (source.startsWith('[[', i)) {
      open.push({ name, start: text.length });
      i += 2;
    } else if (source.startsWith(']]', i) && open.length > 0) {
      const { name: rangeName, start } = open.pop();
      push(ranges, rangeName, { start, end: text.length });
      i += 2;
    } else {
      text += source[i];
      i += 1;
    }
  }
  if (open.length > 0) throw new Error('unclosed [[ in a marked source');
  const at = (offset) => position(text, offset, unit);
  const only = (list, what, name) => {
    if (!list || list.length !== 1) throw new Error(`expected one ${what} named '${name}', found ${list?.length ?? 0}`);
    return list[0];
  };
  return {
    text,
    points: (name = '') => (points.get(name) ?? []).map(at),
    ranges: (name = '') => (ranges.get(name) ?? []).map((r) => ({ start: at(r.start), end: at(r.end) })),
    point: (name = '') => at(only(points.get(name), 'cursor', name)),
    range(name = '') {
      const r = only(ranges.get(name), 'range', name);
      return { start: at(r.start), end: at(r.end) };
    },
  };
}

// The LSP position of a JavaScript string offset (UTF-16 code units) in `unit`.
export function position(text, offset, unit = 'utf-16') {
  const lineStart = text.lastIndexOf('\n', offset - 1) + 1;
  const line = text.slice(0, lineStart).split('\n').length - 1;
  const prefix = text.slice(lineStart, offset);
  const character =
    unit === 'utf-8' ? Buffer.byteLength(prefix, 'utf8') : unit === 'utf-32' ? [...prefix].length : prefix.length;
  return { line, character };
}
