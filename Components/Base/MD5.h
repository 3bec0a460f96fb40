#pragma once
// The MD5 message digest (RFC 1321), used to identify images by the bytes of their pixels. Not for
// security: MD5 collisions are easy to make.

#include <cstdint>

struct omMD5Context {
    std::uint32_t bitCount[2];  // message bits hashed so far, modulo 2^64, low word first
    std::uint32_t state[4];     // A, B, C, D
    unsigned char buffer[64];   // input not yet hashed
};

void omMD5Init(omMD5Context& context);
// Hashes length more bytes; a message may be given in pieces of any sizes.
void omMD5Update(omMD5Context& context, const void* bytes, std::uint32_t length);
// Pads the message, writes the 16-byte digest and leaves the context spent (call omMD5Init to reuse).
void omMD5Final(omMD5Context& context, unsigned char digest[16]);
