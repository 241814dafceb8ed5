#include "platform/LargeImage.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

#if defined(__linux__)

// The mapping an image's pixels lie in, freed with the image's last copy.
struct Mapping {
    void* start;
    size_t length;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

#endif

}  // namespace

QImage MakeLargeImage(QSize size, QImage::Format format)
{
#if defined(__linux__)
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.width() > 0 && size.height() > 0 && depth > 0) {
        // Lines padded to 4 bytes, as the image's own memory is.
        const qint64 lineBytes = (qint64(size.width()) * depth + 31) / 32 * 4;
        const qint64 bytes = lineBytes * size.height();
        // From half a large page up: a window of a few hundred pixels each
        // way, whose one large page saves hundreds of faults.
        if (bytes >= qint64(kLargePage / 2) && lineBytes <= INT32_MAX) {
            const size_t rounded = (size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
            // One large page more, to start the pixels on a large page's edge.
            const size_t length = rounded + kLargePage;
            void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (start != MAP_FAILED) {
                const uintptr_t aligned = (uintptr_t(start) + kLargePage - 1) / kLargePage * kLargePage;
                // Only a request: without large pages the memory serves as it is.
                madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
                auto* mapping = new Mapping{start, length};
                QImage image(reinterpret_cast<uchar*>(aligned), size.width(), size.height(), lineBytes, format,
                             Unmap, mapping);
                if (!image.isNull())
                    return image;
                Unmap(mapping);
            }
        }
    }
#endif
    return QImage(size, format);
}
