/*
 * Loads the leftside image and its mask from disk into the two byte vectors of a LeftsideFiles.
 * Both go through load_file, which differs between them only in the messages it is given. A file
 * that cannot be opened or has the wrong size is refused with a box and a result of 1, while
 * running out of memory or a failed read goes to host_fatal. Only the file size is tested here,
 * not the bitmap's contents.
 */
#include "splitter/leftside_picture.h"
#include "platform/box_texts.h"
#include "platform/host_fatal.h"

#include <new>

namespace morvanta {
namespace {

// The error texts for one kind of picture, in the order load_file can meet the failures.
struct PictureFile {
    const char *cannot_open;
    const char *wrong_size;
    const char *cannot_read;
};

const PictureFile kImageFile = {
    "Cannot open the leftside image file!",
    "Leftside image file seems to be wrong!\nThe image must be a 64x64 256-color BMP file!",
    "Cannot read the leftside image file!\nPlease check your disk for errors!",
};
const PictureFile kMaskFile = {
    "Cannot open the leftside mask file!",
    "Leftside mask file seems to be wrong!\nThe mask must be a 64x64 grayscale BMP file!",
    "Cannot read the default leftside mask file!\nPlease check your disk for errors!",
};

const char kCaption[] = "Morvanta";

void refuse(const Host *host, const char *text) {
    host_show_message(host, kCaption, text, BoxIcon::Error, BoxModality::System);
}

// Reads one picture file whole into *bytes; false when it was refused.
bool load_file(const char *path, const PictureFile &messages, std::vector<uint8_t> *bytes, const FileOps &files,
               const Host *host) {
    FileHandle file = files.open_read(path);
    if (!file) {
        refuse(host, messages.cannot_open);
        return false;
    }
    uint64_t size = 0;
    if (!files.size(file, &size) || size != kLeftsideFileSize) {  // a size that cannot be read is no 5174
        // Closed before the box is shown, so the file is not held open while the user reads the
        // message.
        files.close(file);
        refuse(host, messages.wrong_size);
        return false;
    }
#if defined(__cpp_exceptions)
    try {
        // The size was checked first, so the allocation is always kLeftsideFileSize bytes, however
        // large the file on disk is.
        bytes->resize(kLeftsideFileSize);
    } catch (const std::bad_alloc &) {
        host_fatal(host, kCaption, kMemoryProblemText);
    }
#else
    bytes->resize(kLeftsideFileSize);  // the program's operator new ends the process with the same box
#endif
    if (!files.read(file, bytes->data(), kLeftsideFileSize)) host_fatal(host, kCaption, messages.cannot_read);
    files.close(file);
    return true;
}

}  // namespace

int load_leftside_picture(const char *image_path, const char *mask_path, LeftsideFiles *picture,
                          const FileOps &files, const Host *host) {
    // Fresh vectors drop anything from an earlier load. If the image is refused both stay empty;
    // if only the mask is refused the image remains filled, so use the pair only after a result of
    // 0.
    picture->image = std::vector<uint8_t>();
    picture->mask = std::vector<uint8_t>();
    if (!load_file(image_path, kImageFile, &picture->image, files, host)) return 1;
    if (!load_file(mask_path, kMaskFile, &picture->mask, files, host)) return 1;
    return 0;
}

}  // namespace morvanta
