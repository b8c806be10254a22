#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qt::test {

using Bytes = std::vector<std::uint8_t>;

// A saved state as a host or a file may hand it back to one restore path: damaged, foreign, or in
// the plain form. Only the valid plain form restores; everything else is refused whole.
struct StateInput {
  std::string label;
  Bytes bytes;
  bool restores;
};

// The valid plain form's values, every link off so that each keeps its own, and the same as
// normalised values (knee widths 0..30 dB, ceilings -30..0 dB, gains -15..15 dB, list 0..4).
inline constexpr double kPlainFormValues[12] = {3, 4, 0, -3, -4, 0, 2, -5, 0, 1, 0, 2};
inline constexpr double kPlainFormNormalized[12] = {0.1,       4.0 / 30, 0, 0.9, 26.0 / 30, 0,
                                                    17.0 / 30, 10.0 / 30, 0, 1,   0,         0.5};

// The inputs for one restore path. whole: a complete, valid input of that path, which is cut at
// several lengths; frame: puts a state (length field and text, or the plain form's doubles) where
// that path expects it.
std::vector<StateInput> DamagedStateInputs(const Bytes& whole, const std::function<Bytes(const Bytes&)>& frame);

// The first stateStart bytes of whole (what comes before its state), then state.
Bytes WithStateAt(const Bytes& whole, std::size_t stateStart, const Bytes& state);

}  // namespace qt::test
