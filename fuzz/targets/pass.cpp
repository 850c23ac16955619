// A whole sync pass in which the node lies. The first line is "fresh" or "used", the wallet's state. Each
// other is "METHOD SKIP STATUS TEXT": after SKIP honest answers to the method, the next has this HTTP status
// and body, or with the status 0 this result.
#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include "fuzz/scene.h"
#include "fuzz/target.h"
#include "platform/number.h"

namespace fuzz {
namespace {

using namespace brimlet;

wallet::Wallet open_wallet(std::string_view state) {
  Scene& scene = Scene::get();
  return must(scene.open(state == "used" ? scene.used : scene.fresh));
}

void add_lie(test::TestNode& node, std::string_view line) {
  const auto take_number = [&] {
    return platform::parse_unsigned<std::uint16_t>(take_until(line, ' '), 10).value_or(0);
  };
  const std::string method(take_until(line, ' '));
  const std::size_t skip = take_number();
  const int status = take_number();
  const std::string text(line);
  constexpr int LEAST_FINAL_STATUS = 200;  // After an interim one the client would wait for its time-out.
  node.fail(method,
            status < LEAST_FINAL_STATUS ? test::Fault(test::fault::RpcResult{text})
                                        : test::Fault(test::fault::Http{status, text}),
            1, skip);
}

void run(std::string_view input) {
  Scene& scene = Scene::get();
  wallet::Wallet wallet = open_wallet(take_until(input, '\n'));
  while (!input.empty()) add_lie(scene.node, take_until(input, '\n'));
  scene.exercise(wallet);
}

/// Each answer of an honest pass, as an input that puts it in its own place.
void add_honest_answers(std::string_view state, Seeds& seeds) {
  Scene& scene = Scene::get();
  wallet::Wallet wallet = open_wallet(state);
  scene.exercise(wallet);
  const auto client = must(rpc::Rpc::create(scene.node.rpc_config(), scene.computer.clock));

  constexpr std::size_t MOST_OF_A_METHOD = 5;
  std::map<std::string, std::size_t> asked;
  for (const test::Request& request : scene.node.requests()) {
    for (const auto& [method, params] : request.calls) {
      const std::size_t skip = asked[method]++;
      const auto result = client.call(method, rpc::Json::parse(params));
      if (result && skip < MOST_OF_A_METHOD)
        seeds.push_back(fmt::format("{}\n{} {} 0 {}", state, method, skip, result->dump()));
    }
  }
}

Seeds seeds() {
  Seeds seeds{
      "fresh\n"
      R"([] 0 200 [{"id":3,"result":[]},{"id":4,"error":{"code":-5,"message":"no"}}])",
      "used\n"
      R"(* 1 500 {"id":2,"error":{"code":-28,"message":"warming up"}})",
      "used\n"
      R"(sendrawtransaction 0 0 "00")",
      "used\n* 0 401 \n* 0 429 slow down"};
  add_honest_answers("fresh", seeds);
  add_honest_answers("used", seeds);
  return seeds;
}

const Target TARGET(Target::Form::JsonLines, seeds, run);

}  // namespace
}  // namespace fuzz
