// Deterministic Lirn files for the latency benchmark: sections of a `mod`
// block, rules with nested conditions and inline tests naming those rules,
// in forms both Lirn readers and the schema checks accept.
export function generateLirn({ rules, tests, minBytes = 0, seed = 1 }) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 2 ** 32;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const leaves = [
    'principal.age >= 18',
    'principal.department == "engineering"',
    'resource.owner == principal.id',
    'resource.level < 4',
    'resource.archived == false',
    '"admin" in principal.roles',
    '"public" in resource.tags',
    'context.ip != "10.0.0.1"',
    'action.id == "read"',
    'principal has department',
  ];
  const condition = (depth) => {
    if (depth === 0) return pick(leaves);
    switch (Math.floor(next() * 4)) {
      case 0: return `${condition(depth - 1)} and ${condition(depth - 1)}`;
      case 1: return `(${condition(depth - 1)} or ${condition(depth - 1)})`;
      case 2: return `not (${condition(depth - 1)})`;
      default: return `exists r in principal.roles: (r == "editor" or ${condition(depth - 1)})`;
    }
  };
  const sections = Math.max(1, tests);
  const rulesPerSection = Math.ceil(rules / sections);
  const out = ['// Generated policy set for the latency benchmark.\n\n'];
  let bytes = out[0].length;
  let written = 0;
  const push = (text) => {
    out.push(text);
    bytes += text.length;
  };
  for (let s = 0; s < sections; s += 1) {
    push(`mod Tenant${s} {\n  actor User${s} {\n    name String,\n    age Long,\n    department String,\n` +
      `    roles Set<String>,\n  };\n  resource Document${s} {\n    owner String,\n    title String,\n` +
      `    archived Boolean,\n    tags Set<String>,\n    level Long,\n  };\n` +
      `  action "read${s}" appliesTo {\n    actor User${s},\n    resource Document${s},\n  };\n};\n\n`);
    const names = [];
    for (let i = 0; i < rulesPerSection && written < rules; i += 1, written += 1) {
      const name = `rule${s}_${i}`;
      names.push(name);
      push(`${next() < 0.25 ? 'deny' : 'allow'} ${name} if\n    principal is User${s} and ${condition(1 + Math.floor(next() * 2))};\n\n`);
    }
    if (s < tests) {
      const expect = names.length > 1 ? `expect { allow ${pick(names)}, deny ${pick(names)}, }` : 'expect allow';
      push(`test "section ${s}" {\n  principal { id: "user${s}", age: ${16 + Math.floor(next() * 40)}, ` +
        `department: "engineering", roles: ["editor"], }\n  resource { id: "doc${s}", owner: "user${s}", ` +
        `level: ${Math.floor(next() * 6)}, archived: false, tags: ["public"], }\n  action { id: "read", }\n` +
        `  context { ip: "192.168.0.${Math.floor(next() * 255)}", }\n  ${expect}\n}\n\n`);
    }
  }
  // Pad with comments up to the requested size, as long files often are.
  let filler = 0;
  while (bytes < minBytes) push(`// note ${(filler += 1)}: ${'lorem ipsum dolor sit amet '.repeat(3)}\n`);
  return out.join('');
}
