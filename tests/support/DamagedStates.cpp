/*
 * Builds the damaged, foreign and plain-form saved states that the restore tests hand to one
 * restore path. DamagedStateInputs cuts the caller's complete valid input at several lengths and
 * reads a foreign file as raw bytes. It wraps hand-made states in the caller's frame function,
 * which places each one where that path expects a state. WithStateAt lets a frame function splice
 * a state in after the leading bytes of a whole input. Only the untouched plain form is marked as
 * restoring.
 */
#include "tests/support/DamagedStates.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <utility>

namespace qt::test {

namespace {

// Little-endian bytes of value at target.
void PutLittleEndian(Bytes& target, std::size_t at, std::uint64_t value, int count) {
  // Writes the low count bytes of value, lowest first; target must already hold at + count bytes,
  // e.g. 0x0102 with count 4 gives 02 01 00 00.
  for (int i = 0; i < count; ++i) target[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes LengthPrefixed(const std::string& text) {
  // The result is a 4-byte little-endian length followed by the text's bytes, with no terminator;
  // "[1,2,3]" becomes 07 00 00 00 and then 7 bytes.
  Bytes bytes(4 + text.size());
  PutLittleEndian(bytes, 0, text.size(), 4);
  std::copy(text.begin(), text.end(), bytes.begin() + 4);
  return bytes;
}

// The plain form: one little-endian double per parameter, changes made to the valid values.
Bytes PlainForm(std::vector<std::pair<int, double>> changes, int count = 12) {
  // Starts from all 12 valid values so a change touches only its own index; a count below 12 drops
  // the trailing doubles, as "one double short" does with 11.
  double values[12];
  std::copy(std::begin(kPlainFormValues), std::end(kPlainFormValues), values);
  for (const auto& [paramIdx, value] : changes) values[paramIdx] = value;
  Bytes bytes(8 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) PutLittleEndian(bytes, 8 * static_cast<std::size_t>(i), std::bit_cast<std::uint64_t>(values[i]), 8);
  return bytes;
}

// size must not exceed bytes.size(); every caller derives it from whole.
Bytes Cut(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(size)); }

}  // namespace

Bytes WithStateAt(const Bytes& whole, std::size_t stateStart, const Bytes& state) {
  // The result holds the prefix plus the state; when whole is shorter than stateStart, the prefix
  // bytes it lacks stay zero.
  Bytes bytes(stateStart + state.size());
  std::copy_n(whole.begin(), std::min(stateStart, whole.size()), bytes.begin());
  std::copy(state.begin(), state.end(), bytes.begin() + static_cast<long>(stateStart));
  return bytes;
}

std::vector<StateInput> DamagedStateInputs(const Bytes& whole, const std::function<Bytes(const Bytes&)>& frame) {
  // A file that cannot be opened reads as empty bytes.
  std::ifstream file(QT_FOREIGN_FILE, std::ios::binary);
  const Bytes foreign{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // These index the plain form's twelve doubles: index 6 gets 99 and index 11 gets 2.5 below.
  constexpr int kInput = 6;
  constexpr int kOversampling = 11;
  // whole must hold more than 6 bytes, since the cuts subtract up to 6 from its size.
  return {
      {"cut by 1 byte", Cut(whole, whole.size() - 1), false},
      {"cut by 3 bytes", Cut(whole, whole.size() - 3), false},
      {"cut by 5 bytes", Cut(whole, whole.size() - 5), false},
      {"cut by 6 bytes", Cut(whole, whole.size() - 6), false},
      {"cut in half", Cut(whole, whole.size() / 2), false},
      {"cut to 3 bytes", Cut(whole, 3), false},
      {"a foreign file", foreign, false},
      {"a foreign file where the state belongs", frame(foreign), false},
      {"JSON with a value of the wrong type",
       frame(LengthPrefixed(R"({"params":[{"name":"Input","value":-6},{"name":"Delta","value":true}]})")), false},
      {"JSON that is no object", frame(LengthPrefixed("[1,2,3]")), false},
      {"the plain form", frame(PlainForm({})), true},
      {"the plain form with a gain out of range", frame(PlainForm({{kInput, 99.0}})), false},
      {"the plain form with a list value between entries", frame(PlainForm({{kOversampling, 2.5}})), false},
      {"the plain form one double short", frame(PlainForm({}, 11)), false},
  };
}

}  // namespace qt::test
