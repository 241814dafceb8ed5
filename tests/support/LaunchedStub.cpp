// Stands for the program in the launcher's tests: prints, one per line and
// in hexadecimal (so that any byte shows), the arguments it was given, the
// C library's settings in its environment ("-" when there are none), one
// more variable the tests name (STUB_ECHO) and its own file.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Line(char kind, const char* text)
{
    std::printf("%c ", kind);
    if (!text) {
        std::printf("-\n");
        return;
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        std::printf("%02x", *c);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        Line('a', argv[i]);
    Line('t', std::getenv("GLIBC_TUNABLES"));
    Line('v', std::getenv("STUB_ECHO"));
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    Line('e', self);
    return 0;
}
