/*
 * Translates two header codes between document and stored form, and finds a section's descriptor
 * from its slot's file offset.
 */
#include "formats/vq60/VQ60Header.h"

#include "platform/Exceptions.h"

std::int16_t VQ60Header::EncodeAngleCode(int code)
{
    return std::int16_t(code >= 0 ? code * 256 : 1024 - code);
}

int VQ60Header::DecodeAngleCode(std::int16_t stored)
{
    // 1024 is the last value read as a multiple of 256: it gives 4, while 1025 gives -1.
    return stored <= 0x400 ? stored >> 8 : 1024 - stored;
}

std::int16_t VQ60Header::EncodeScaleIndex(int index, bool english)
{
    return std::int16_t(!english && index > 20 ? index + 1 : index);
}

int VQ60Header::DecodeScaleIndex(std::int16_t stored, std::uint16_t unitCode)
{
    // Either bit of 0x4400 means English units, whose indexes are not shifted; metric 21 is stored
    // as 22 and comes back as 21.
    const bool english = (unitCode & 0x4400) != 0;
    return !english && stored > 21 ? stored - 1 : stored;
}

VQ60Directory::Descriptor& VQ60Directory::At(int slotOffset)
{
    // Slot 1088 gives index 16.
    const int index = (slotOffset - kFirstSlot) / 8;
    if (slotOffset < kFirstSlot || (slotOffset - kFirstSlot) % 8 != 0 || index >= kSlotCount)
        throw CInvalidArgException("not a directory slot");
    return descriptors[std::size_t(index)];
}

const VQ60Directory::Descriptor& VQ60Directory::At(int slotOffset) const
{
    return const_cast<VQ60Directory*>(this)->At(slotOffset);
}
