#pragma once
// The read cursor of the .vq60 format: walks a header or section that has
// been loaded whole into memory and decodes its big-endian values. Every read
// is checked against the end of the range first; a read that would pass it
// throws VQ60Error ("error") and leaves the cursor, the bytes and the caller's
// destination as they were, so a truncated or damaged file can only fail the
// open, never read outside its buffer.

#include "platform/CString.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>

// The .vq60 format's one read failure, and the short texts its writer
// throws. A read past the end of a range says where it stood, so that the
// reader can name the byte.
class VQ60Error : public CException {
public:
    explicit VQ60Error(const char* text = "error", const std::uint8_t* at = nullptr) : CException(text), m_at(at) {}
    // The byte of the bytes being read where the failed read began; null
    // when the failure was found elsewhere.
    const std::uint8_t* m_at;
};

class VQ60Archive;

class VQ60Stream {
public:
    // Points the cursor at length bytes; the stream never owns them.
    void SetRange(const std::uint8_t* begin, std::size_t length);

    std::size_t Remaining() const { return std::size_t(m_end - m_cur); }
    bool AtEnd() const { return m_cur == m_end; }

    std::uint8_t ReadByte();
    std::uint16_t ReadShort();
    std::uint32_t ReadLong();
    std::uint64_t ReadQuad();
    float ReadFloat();
    double ReadDouble();

    // Runs of n values into p, one element after another; a failure part way
    // keeps the elements already read.
    void ReadShorts(std::uint16_t* p, std::size_t n);
    void ReadLongs(std::uint32_t* p, std::size_t n);
    void ReadQuads(std::uint64_t* p, std::size_t n);
    void ReadBytes(std::uint8_t* p, std::size_t n);

    // length bytes as they stand (the text of a counted string).
    CString ReadString(std::size_t length);

    // Moves past n bytes without decoding them.
    void Skip(std::size_t n);

    const std::uint8_t* m_cur = nullptr;   // next unread byte
    const std::uint8_t* m_end = nullptr;   // one past the last readable byte
    VQ60Archive* m_pOwner = nullptr;
    // Values are big-endian in the file: while set, each 2-, 4- and 8-byte
    // value is reversed on the way in. Clear, a value is taken in its stored
    // byte order.
    bool m_bSwap = true;

private:
    void Require(std::size_t size) const;
    std::uint64_t Take(std::size_t size);
};
