// The File feature's digests of a 1 GiB file (getFileInfo, called as a page calls it)
// beside md5sum and sha1sum on the same file. The file stays in the page cache after the
// first round, for both sides alike.
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchEngine.h"
#include "bench/BenchScratch.h"
#include "bench/BenchSupport.h"

int main() {
  BenchScratch scratch;
  BenchEngine engine(scratch.file("sandbox"));
  const std::string doc = engine.documentsFolder();
  if (doc.empty()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  const std::string big = doc + "/big.bin";
  {
    std::vector<char> block(1 << 20);
    uint32_t state = 2463534242u;
    for (auto& c : block) c = static_cast<char>((state ^= state << 13, state ^= state >> 17, state ^= state << 5));
    std::ofstream out(big, std::ios::binary);
    for (int i = 0; i < 1024; ++i) {
      block[static_cast<size_t>(i)] ^= 1;  // no two blocks alike
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const int rounds = benchRounds();
  for (const auto& [algorithm, tool] : {std::pair<std::string, std::string>{"md5", "md5sum"}, {"sha1", "sha1sum"}}) {
    const nlohmann::json args = {"cb", {{"filePath", "_doc/big.bin"}, {"digestAlgorithm", algorithm}}};
    const auto times = benchInterleaved(
        rounds, [&] { return engine.callAndWait("File", "getFileInfo", args).rfind(R"({"status":1)", 0) == 0; },
        benchHasTool(tool) ? std::function<bool()>([&] { return benchRunCommand(tool + " " + benchQuoted(big)); })
                           : nullptr);
    benchRow("File getFileInfo, " + algorithm + " of 1 GiB", times, tool);
  }
  return 0;
}
