// Vector bulk of the URL decoder (UrlDecoder).
#pragma once

namespace morvane::detail {

// Decodes 16 positions a step from p while 18 follow, as UrlDecoder's rules give them, and
// stops at a start position before the first step in which a "%" lies within the two positions
// after another one (the caller works through that step). Writes at w, at most one byte per
// position read and never past them; returns where it stopped. Only on x86-64, where the
// processor runs SSSE3.
const unsigned char* UrlDecodeBulk(const unsigned char* p, const unsigned char* end, char*& w);

}  // namespace morvane::detail
