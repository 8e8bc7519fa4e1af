// pakkorin_ico CREST.bmp OUT.ico: the Windows program's icon of one edition, at the sizes the
// shell shows (16 to 256 pixels), drawn from the edition's crest bitmap at build time. The
// cross-build compiles it for the build machine and runs it there.

#include "packaging/icon/CrestIcon.h"
#include "packaging/icon/IcoFile.h"
#include "platform/base/Exception.h"
#include "platform/graphics/BmpCodec.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pakkorin_ico CREST.bmp OUT.ico\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "pakkorin_ico: cannot read %s\n", argv[1]);
        return 1;
    }
    TDibImage crest;
    try {
        crest = ReadBmp(bytes);
    } catch (const Exception& e) {
        std::fprintf(stderr, "pakkorin_ico: %s: %s\n", argv[1], e.Message().c_str());
        return 1;
    }
    if (crest.Empty()) {
        std::fprintf(stderr, "pakkorin_ico: %s: no picture\n", argv[1]);
        return 1;
    }
    std::vector<TIconImage> images;
    for (int size : { 256, 48, 32, 24, 16 })
        images.push_back({ size, CrestIcon(crest, size) });
    std::vector<std::uint8_t> ico = IcoFile(images);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "pakkorin_ico: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
