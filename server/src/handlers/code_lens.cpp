// Code lenses: the analysis's test results and rule coverage, each with the
// command that runs the file's tests again.
#include "lirn/ide/code_lens.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_code_lens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  Json out = Json::array();
  for (const auto& lens : analysed->analysis->code_lenses()) {
    const Range range{positions.offset_to_client(lens.start), positions.offset_to_client(lens.end)};
    out.push_back({{"range", to_json(range)},
                   {"command",
                    {{"title", lens.title}, {"command", kRunTestsCommand}, {"arguments", Json::array({params.uri})}}}});
  }
  return out;
}

}  // namespace lirn::server
