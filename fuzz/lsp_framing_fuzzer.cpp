// Feeds arbitrary bytes to the whole server as if they came from the editor:
// the Content-Length framing, JSON-RPC dispatch and life cycle, and every
// handler behind them. The input is a byte buffer, not standard input, and
// the output is discarded, so a run never waits on anything outside it.
//
// Inputs are given a valid `initialize` and `initialized` first, so the
// fuzzer spends its time past the life-cycle checks; an input starting with
// "!" is served as it is after that byte, to reach those checks too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "jsonrpc/connection.hpp"
#include "jsonrpc/framing.hpp"
#include "lirn_language_server.hpp"

namespace {

std::string handshake() {
  return lirn::jsonrpc::frame_message(
             R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})") +
         lirn::jsonrpc::frame_message(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool raw = !bytes.empty() && bytes.front() == '!';
  const std::string input = raw ? std::string(bytes.substr(1)) : handshake() + std::string(bytes);

  std::size_t position = 0;
  // Small reads so that messages straddle buffer refills.
  auto read = [&](char* buffer, std::size_t capacity) {
    const std::size_t count = std::min({capacity, input.size() - position, std::size_t{4096}});
    std::memcpy(buffer, input.data() + position, count);
    position += count;
    return count;
  };
  auto write = [](lirn::jsonrpc::MessagePieces) { return true; };

  lirn::jsonrpc::Connection connection(read, write, 1);
  lirn::server::LirnLanguageServer server(connection);
  (void)connection.run();
  return 0;
}
