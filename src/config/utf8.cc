/*
 * Validates and measures UTF-8 sequences, and on that basis cuts text by characters, repairs
 * ill-formed bytes and converts text to UTF-16LE. Utf8SequenceLength alone decides what is well
 * formed. The other functions step through text by its result, so each ill-formed byte moves them
 * one byte forward and counts as one character.
 */
#include "config/utf8.h"

#include <cstdint>

namespace qiv {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the sequence at pos; returns U+FFFD for an ill-formed one.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  // Callers pass only a length that Utf8SequenceLength accepted, so the payload bits form a valid
  // scalar value; a single byte of 0x80 or above becomes U+FFFD.
  switch (length) {
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default:
      return byte(0) < 0x80 ? byte(0) : 0xFFFD;
  }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  // pos must be below text.size(), because the lead byte is read before any bounds check.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  unsigned char min_second = 0x80, max_second = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would encode U+0000 in three bytes; its second byte is below A0, so the lead byte
    // stands alone.
    if (lead == 0xE0) min_second = 0xA0;  // overlong
    if (lead == 0xED) max_second = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min_second = 0x90;  // overlong
    if (lead == 0xF4) max_second = 0x8F;  // above U+10FFFF
  } else {
    return 1;
  }
  if (pos + length > text.size()) return 1;
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  if (second < min_second || second > max_second) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 1;
  }
  return length;
}

std::string_view CutUtf8(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0;
  // Each step moves by one whole sequence, so cutting "aé" to one character gives "a" and never
  // half of the two-byte é.
  for (std::size_t chars = 0; chars < max_chars && pos < text.size(); ++chars) {
    pos += Utf8SequenceLength(text, pos);
  }
  return text.substr(0, pos);
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, pos);
    if (length == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x80) {
      text += "\xEF\xBF\xBD";
    } else {
      text.append(bytes.substr(pos, length));
    }
    pos += length;
  }
  return text;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto put_unit = [&out](std::uint16_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, pos);
    const char32_t cp = DecodeAt(text, pos, length);
    if (cp >= 0x10000) {
      // For U+1F600, 0xF600 remains after the subtraction, which gives units D83D and DE00, stored
      // as bytes 3D D8 00 DE.
      put_unit(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      put_unit(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      put_unit(static_cast<std::uint16_t>(cp));
    }
    pos += length;
  }
  return out;
}

}  // namespace qiv
