/*
 * Tells whether a volume was recorded before, by a linear search through one of two growing
 * arrays: identities where the file has one, names otherwise. A match changes nothing; a miss
 * appends one record. Both arrays live until the destructor frees them.
 */
#include "extractor/visited_volumes.h"

#include <cstdlib>
#include <cstring>

namespace morvanta {

const char kRepeatedVolumeReason[] = "It is reached a second time: the names of the volumes lead back to it.";

namespace {

// Makes room for one more item; false when memory cannot be had (the array is kept).
bool make_room(void **array, uint32_t count, uint32_t *capacity, size_t item_size) {
    if (count < *capacity) return true;
    uint32_t wanted = *capacity ? *capacity * 2 : 16;
    // Room grows 16, 32, 64 and so on; doubling 2147483648 wraps to 0, which the first test
    // catches, and the second keeps the byte count within size_t.
    if (wanted <= *capacity || size_t(wanted) > SIZE_MAX / item_size) return false;
    void *grown = std::realloc(*array, size_t(wanted) * item_size);
    if (!grown) return false;
    *array = grown;
    *capacity = wanted;
    return true;
}

}  // namespace

VisitedVolumes::~VisitedVolumes() {
    std::free(files_);
    std::free(names_);
}

VisitedVolumes::Visit VisitedVolumes::visit(const FileInfo &info, const char *name) {
    if (info.identified) {
        for (uint32_t i = 0; i < file_count_; ++i)
            if (files_[i].device == info.device && files_[i].index == info.index) return Again;
        // make_room changes this copy only on success, so after NoMemory files_ still points to
        // the old, valid block.
        void *array = files_;
        if (!make_room(&array, file_count_, &file_capacity_, sizeof *files_)) return NoMemory;
        files_ = static_cast<Identity *>(array);
        files_[file_count_++] = {info.device, info.index};
        return First;
    }
    for (uint32_t i = 0; i < name_count_; ++i)
        if (std::strcmp(names_[i], name) == 0) return Again;
    void *array = names_;
    if (!make_room(&array, name_count_, &name_capacity_, sizeof *names_)) return NoMemory;
    names_ = static_cast<char(*)[kNameRecordSize]>(array);
    std::strncpy(names_[name_count_], name, kNameRecordSize - 1);
    names_[name_count_++][kNameRecordSize - 1] = 0;
    return First;
}

}  // namespace morvanta
