/*
 * Reads JSON texts into typed values, writes them back and compares the result or the error
 * message with what is expected. The json_table overloads tell the reader and the writer how Mode
 * and Choice look in JSON, and check() runs a list of cases through read and write for one type.
 * Most cases leave out the position of a fault, which has a test of its own. Other tests cover
 * cut-off texts, nesting depth, the pretty layout and the search for a single member.
 */
#include "platform/json/json.h"

#include <gmock/gmock.h>

#include <map>
#include <vector>

#include "tests/support/results.h"

namespace platform::json {
namespace {

using testing::StartsWith;

enum class Mode : std::uint8_t { Near, Far, Off };

struct Choice {
  std::string name;
  std::optional<std::uint16_t> port;
  // This default differs from the one in the table below. A value made in C++ starts as Near,
  // while a text without the field is read as Off, so the tests can tell which default was used.
  Mode mode = Mode::Near;
  std::vector<std::pair<Mode, bool>> others;
};

// The names are matched to the enumerators by position alone, so both lists must keep the same
// order.
constexpr auto json_table(For<Mode> /*tag*/) { return variants("Near", "Far", "Off"); }

// "name" is required, and a missing "port" reads as null. "socket" is accepted as another spelling
// of "port" when reading, but writing uses "port".
constexpr auto json_table(For<Choice> /*tag*/) {
  return record("Choice", member("name", &Choice::name), member("port", &Choice::port).formerly("socket"),
                defaulted("mode", &Choice::mode, Mode::Off), defaulted("others", &Choice::others));
}

struct Case {
  std::string text;
  std::string outcome;  ///< The value written back, or the fault without its position.
};

template <class T>
void check(const std::vector<Case>& cases) {
  for (const auto& [text, outcome] : cases) {
    // A successful read is judged by its written form, so one case covers both directions. A
    // failed one is judged by the description without the position.
    const Read<T> value = read<T>(text);
    EXPECT_EQ(value ? std::string(must(write(*value)).view()) : value.error().description, outcome) << text;
  }
}

TEST(Json, ReadsRecordsInBothForms) {
  const std::string least = R"({"name":"a","port":null,"mode":"Off","others":[]})";
  // Unknown members are skipped whole, including the "name" nested inside "Name", and an escaped
  // key counts as the name it spells. In the array form a field may be missing at the end only if
  // it has a default, so ["a",null] is enough but ["a"] is not. A repeated field is refused at its
  // key: the text that ends right after the second "port" still reports the duplicate. The message
  // for "my secret" gives the type and not the content.
  check<Choice>({
      {R"({"name":"a"})", least},
      {" {\r\n\t\"Name\" : [1.5e-3, {\"name\": null}] , \"\":true, \"n\\u0061me\" : \"a\" } ", least},
      {R"(["a",null])", least},
      {R"({"others":[[{"Far":null},true]],"socket":80,"mode":"Near","name":"a"})",
       R"({"name":"a","port":80,"mode":"Near","others":[["Far",true]]})"},
      {"{}", "missing field `name`"},
      {R"({"port":null,"port")", "duplicate field `port`"},
      {R"({"socket":1,"port":1})", "duplicate field `port`"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"others":{}})", "invalid type: map, expected a sequence"},
      {R"("my secret")", "invalid type: string, expected struct Choice"},
      {R"(["a"])", "invalid length 1, expected struct Choice with 4 elements"},
      {R"(["a",1,"Far",[],5])", "trailing characters"},
      {R"(["a",1,"Far",[],])", "trailing comma"},
      {R"({"others":[["Far"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"others":[["Far",true,1]]})", "trailing characters"},
      {R"({"others":[7]})", "invalid type: number, expected a tuple of size 2"},
      {R"({"mode":"far"})", "unknown variant `far`, expected one of `Near`, `Far`, `Off`"},
      {R"({"mode":1})", "expected value"},
      {R"({"mode":{}})", "expected value"},
      {R"({"mode":{"Far":1}})", "invalid type: number, expected null"},
      {R"({"mode":{"Far":null,"Off":null}})", "expected value"},
  });
}

TEST(Json, ReadsIntegersExactlyWithinTheirWidth) {
  // The third number is 2^128 + 1. A reader that let it overflow in 128 bits would see 1 and
  // accept it.
  check<std::uint32_t>(
      {{"4294967295", "4294967295"},
       {"4294967296", "invalid value: integer out of range, expected u32"},
       {"340282366920938463463374607431768211457", "invalid value: integer out of range, expected u32"},
       {"-1", "invalid value: integer out of range, expected u32"},
       {"1.0", "invalid type: floating point, expected u32"},
       {"1e2", "invalid type: floating point, expected u32"},
       {"\"5\"", "invalid type: string, expected u32"},
       {"05", "invalid number"}});
  check<std::uint64_t>({{"18446744073709551615", "18446744073709551615"},
                        {"18446744073709551616", "invalid value: integer out of range, expected u64"}});
  // The lowest value has a magnitude of 2^63, one more than the highest positive value, so the
  // sign must be known before the range is judged.
  check<std::int64_t>({{"-9223372036854775808", "-9223372036854775808"},
                       {"9223372036854775808", "invalid value: integer out of range, expected i64"}});
  // These are 2^128 - 1 and 2^128. This type has its own messages: a fraction or a quoted number
  // is simply an invalid number here.
  check<Uint128>({{"340282366920938463463374607431768211455", "340282366920938463463374607431768211455"},
                  {"340282366920938463463374607431768211456", "number out of range"},
                  {"-1", "number out of range"},
                  {"\"1\"", "invalid number"},
                  {"1.0", "invalid number"}});
}

TEST(Json, OrdersMapsAndKeepsTheLaterOfTwoEqualKeys) {
  // Keys are ordered by their bytes: "B" is 0x42, "a" 0x61, "b" 0x62, and "é" starts with 0xC3.
  // Unlike a record, a map accepts the repeated "b" and keeps 4, the later value.
  check<std::map<std::string, std::uint32_t>>(
      {{R"({"é":0,"b":1,"B":2,"a":3,"b":4})", R"({"B":2,"a":3,"b":4,"é":0})"}});
  const std::string no_number = "invalid value: expected key to be a number in quotes";
  // The order is numeric, as "10" would come before "9" if the keys were compared as text. The
  // quotes must hold the number and nothing else, not even a space.
  check<std::map<std::uint32_t, bool>>(
      {{R"({"10":true,"9":false})", R"({"9":false,"10":true})"},
       {R"({"09":true})", "invalid number"},
       {R"({" 9":true})", no_number},
       {R"({"9 ":true})", no_number},
       {R"({"":true})", no_number},
       {R"({"-1":true})", "invalid value: integer out of range, expected u32"}});
}

TEST(Json, ReadsEveryEscapeAndWritesTheFewest) {
  check<SecretString>({
      {R"("\"\\\/\b\t\n\f\r\u0000\u001F\u007f")", R"("\"\\/\b\t\n\f\r\u0000\u001f)"
                                                  "\x7F\""},
      {R"("a\u00e9b\u20ACc\ud83d\ude00é")", R"("aéb€c😀é")"},
      {R"("\ud83d")", "lone surrogate in hex escape"},
      {R"("\ude00\ude00")", "lone surrogate in hex escape"},
      {R"("\ud83d\u0041")", "lone surrogate in hex escape"},
      {R"("\u+041")", "invalid escape"},
      {R"("\x41")", "invalid escape"},
      {"\"a\nb\"", "control character in a string"},
      {"\"\xC0\x80\"", "invalid UTF-8 in a string"},
  });
}

TEST(Json, WritesACharacterThatNeedsCareWhereverItStandsInALongText) {
  const std::vector<std::pair<std::string, std::string>> written{
      {"\"", R"(\")"},       {"\\", R"(\\)"},          {"\n", R"(\n)"},
      {"\x01", R"(\u0001)"}, {"\x1F", R"(\u001f)"},    {" ", " "},
      {"\x7F", "\x7F"},      {"\xC3\xA9", "\xC3\xA9"}, {"\xFF", "\uFFFD"}};
  for (const auto& [character, expected] : written) {
    // The filler before and after always adds up to 17, so the character moves from the first
    // place to the last of the text. A writer that looks at up to sixteen bytes at a time meets it
    // at every place in its block and in the rest after it.
    for (std::size_t at = 0; at <= 17; ++at) {
      const std::string text = std::string(at, '0') + character + std::string(17 - at, 'f');
      EXPECT_EQ(must(write(text)).view(),
                '"' + std::string(at, '0') + expected + std::string(17 - at, 'f') + '"')
          << "at " << at;
    }
  }
}

TEST(Json, NeverWritesWhatItCouldNotRead) {
  // The stray byte and the sequence cut off at the end are each replaced by U+FFFD, so the text
  // stays readable JSON.
  EXPECT_EQ(must(write(std::string("a\xFF\n\xC3"))).view(), "\"a\uFFFD\\n\uFFFD\"");
  // A path is refused instead of repaired, since a replaced character would make it name another
  // file.
  EXPECT_THAT(write(std::vector<std::filesystem::path>{"/a\xFF", "/b"}),
              FailsWith("path contains invalid UTF-8 characters"));
}

TEST(Json, TellsWhereTheSyntaxIsWrong) {
  for (const auto& [text, fault] :
       std::vector<Case>{{"", "EOF while parsing a value at line 1 column 0"},
                         {"{\n  1: 2}", "key must be a string at line 2 column 3"},
                         {"[\n\n?]", "expected value at line 3 column 1"},
                         {"[,1]", "expected value at line 1 column 2"},
                         {"[[] 1]", "expected `,` or `]` at line 1 column 5"},
                         {R"({"a" 1})", "expected `:` at line 1 column 6"},
                         {R"({"a":1,})", "trailing comma at line 1 column 8"},
                         {"1.e3", "invalid number at line 1 column 3"},
                         {"nul1", "invalid literal at line 1 column 4"},
                         {"{} {}", "trailing characters at line 1 column 4"}})
    EXPECT_THAT(read<Raw>(text), FailsWith(fault)) << text;
}

TEST(Json, RefusesEveryCutOffText) {
  const std::string_view text =
      R"({"x":[-1.5e+3,false],"name":"é\ud83d\ude00\n","port":null,"mode":{"Far":null}})";
  // The whole text has to be readable first, or the refusals below would prove nothing. Its
  // closing brace is the last byte, so every shorter piece is incomplete, including those that end
  // inside an escape or between the two bytes of "é".
  ASSERT_THAT(read<Choice>(text), Succeeds());
  for (std::size_t size = 0; size < text.size(); ++size)
    EXPECT_FALSE(read<Choice>(text.substr(0, size))) << size;
}

TEST(Json, LimitsNestingEvenInSkippedMembers) {
  const auto nested = [](std::size_t depth) {
    // The object itself is one level and the arrays add depth - 1, so nested(128) has 127 arrays.
    // Choice has no member "x", so they lie in a part that the reader skips.
    return R"({"name":"a","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_THAT(read<Choice>(nested(128)), Succeeds());
  // 129 is the first depth past the limit. 10'000 shows that the reader stops there and does not
  // go down to the end.
  for (const std::size_t depth : {129, 10'000})
    EXPECT_THAT(read<Choice>(nested(depth)), FailsWith(StartsWith("recursion limit exceeded")));
}

TEST(Json, WritesThePrettyLayout) {
  const std::vector<Choice> choices{{.name = "a"}, {.name = "b", .port = 1, .others = {{Mode::Far, true}}}};
  // The mode is Near because these values were made in C++ and not read. An empty list stays on
  // one line, while a pair is spread out like any other array.
  EXPECT_EQ(must(write(choices, Layout::Pretty)).view(), R"([
  {
    "name": "a",
    "port": null,
    "mode": "Near",
    "others": []
  },
  {
    "name": "b",
    "port": 1,
    "mode": "Near",
    "others": [
      [
        "Far",
        true
      ]
    ]
  }
])");
}

TEST(Json, FindsAMemberAtTheTopLevelOnly) {
  // The key "c" is spelled with an escape and must still be found, while the values come back as
  // they stand in the text, so "\n" keeps its backslash. "b" exists only inside the value of "a".
  const std::string_view object = R"({"a":{"b":1}, "\u0063": "\n" })";
  EXPECT_EQ(must(find_member(object, "a")), R"({"b":1})");
  EXPECT_EQ(must(find_member(object, "c")), R"("\n")");
  EXPECT_EQ(must(find_member(object, "b")), std::nullopt);
  // A text that is no object has no members, which is not an error.
  EXPECT_EQ(must(find_member(R"(["a"])", "a")), std::nullopt);
  // The object is read to its end even though "a" was found at once, so a fault after it still
  // counts.
  EXPECT_FALSE(find_member(R"({"a":1,"b":)", "a"));
}

}  // namespace
}  // namespace platform::json
