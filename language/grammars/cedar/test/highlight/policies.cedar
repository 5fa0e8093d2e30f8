@id("owner-edits")
// <- attribute
// ^ punctuation.bracket
//  ^ string
//   ^ string
permit (principal == PhotoApp::User::"alice", action in [Action::"view", Action::"edit"], resource)
// <- keyword
//      ^ variable.builtin
//                ^ operator
//                   ^ type
//                                 ^ punctuation.delimiter
//                                   ^ string
//                                                   ^ keyword.operator
//                                                      ^ punctuation.bracket
when { resource.owner == principal && context.tags.contains("x") && ip("10.0.0.1").isLoopback() }
// <- keyword
//     ^ variable.builtin
//              ^ property
//                                 ^ operator
//                                                 ^ function.method
//                                                                  ^ function
//                                                                                 ^ function.method
unless { if resource has archived then resource.size > 10 else !(principal.name like "a*") };
// <- keyword
//       ^ keyword.conditional
//                   ^ keyword.operator
//                       ^ property
//                                ^ keyword.conditional
//                                                     ^ number
//                                                          ^ keyword.conditional
//                                                             ^ operator
//                                                                              ^ keyword.operator
forbid (principal, action, resource) when { context == { "a": 1, b: [true, false] } && context.x - 2 < 3 };
// <- keyword
//                                                       ^ property
//                                                               ^ property
//                                                                   ^ boolean
//                                                                                             ^ property
//                                                                                               ^ operator
permit (principal is App::User in Team::"a", action, resource) when { resource is Doc };
//                ^ keyword.operator
//                   ^ type
//                        ^ type
//                                ^ type
//                                                                                ^ type
