// The splitter's loader of the two picture files, over files in memory.
#include "fuzz/fuzz_support.h"
#include "splitter/leftside_picture.h"

using namespace morvanta;

void load_through_splitter(const fuzz::Bytes &image, const fuzz::Bytes &mask) {
    // Must stay alive through the load, as the constructor makes it the one instance that the
    // FileOps callbacks reach.
    fuzz::MemoryFiles files({{"image.bmp", image}, {"mask.bmp", mask}});
    Host host = fuzz::answering_host();
    LeftsidePicture loaded;
    try {
        int code = load_leftside_picture(fuzz::MemoryFiles::path_of("image.bmp").c_str(),
                                         fuzz::MemoryFiles::path_of("mask.bmp").c_str(), &loaded, files.ops(), &host);
        // A nonzero code passes as a refusal; only a reported success must give back both inputs
        // byte for byte.
        if (code == 0 && (loaded.image != image || loaded.mask != mask)) fuzz::fail("a picture loaded other than it is");
    } catch (const fuzz::FatalEnd &) {
        // The host's fatal callback throws FatalEnd; both paths exist in memory, so ending here
        // counts as a finding.
        fuzz::fail("a fatal end for files that read");
    }
}
