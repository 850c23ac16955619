/*
 * Turns JSON vector files into one map per case, from column name to value, and reads files of
 * plain hex. The fixture's SetUp skips a test when the folder variable is unset, and the readers
 * rely on that check having run. Values stay text until a test asks for bytes or a number.
 */
#include "tests/support/vectors.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/sandbox.h"

namespace test {
namespace {

constexpr const char* FOLDER_VARIABLE = "BRIMLET_TEST_VECTORS";

// Needs the variable to be set, since a path cannot be built from a null pointer.
std::string read_vector_file(const std::string& file) {
  return read_text(std::filesystem::path(std::getenv(FOLDER_VARIABLE)) / file);
}

VectorValue value_of(const nlohmann::json& json) {
  VectorValue value;
  if (json.is_array()) {
    for (const auto& item : json) value.items.push_back(value_of(item));
  } else if (!json.is_null()) {
    // dump() would put quotes around a string, so strings are taken as they are; the number 5
    // becomes "5".
    value.text = json.is_string() ? json.get<std::string>() : json.dump();
  }
  return value;
}

}  // namespace

platform::Bytes VectorValue::bytes() const {
  platform::Bytes result;
  // Stops before an unpaired last character, so the final newline of a file is ignored: "0aff\n"
  // gives the bytes 0A and FF.
  for (std::size_t at = 0; at + 1 < text.value().size(); at += 2)
    result.push_back(static_cast<std::uint8_t>(std::stoul(text->substr(at, 2), nullptr, 16)));
  return result;
}

void VectorTest::SetUp() {
  if (std::getenv(FOLDER_VARIABLE) == nullptr) GTEST_SKIP() << FOLDER_VARIABLE << " is not set";
}

std::vector<VectorCase> VectorTest::cases(const std::string& file) {
  // A source line, a line of column names, then a row for each case.
  const auto rows = nlohmann::json::parse(read_vector_file(file));
  // Two rows are headers, so a file of five rows holds three cases.
  std::vector<VectorCase> result(rows.size() - 2);
  if (result.empty()) throw std::runtime_error(file + " holds no case");

  // The column names share one comma-separated string. Skipping whitespace before each name makes
  // "a, b" yield "a" and "b"; `column` then picks the matching cell in each row.
  std::istringstream names(rows.at(1).at(0).get<std::string>());
  std::size_t column = 0;
  for (std::string name; std::getline(names >> std::ws, name, ','); ++column)
    for (std::size_t row = 0; row < result.size(); ++row)
      result[row][name] = value_of(rows[row + 2].at(column));
  return result;
}

platform::Bytes VectorTest::hex_file(const std::string& file) {
  return VectorValue{.text = read_vector_file(file)}.bytes();
}

}  // namespace test
