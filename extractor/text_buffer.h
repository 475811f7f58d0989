// A message text put together in a fixed buffer, cut short rather than
// overrun: the extractor keeps no std::string.
#pragma once

#include <cstddef>
#include <cstring>

namespace morvanta {

template <size_t Capacity>
class TextBuffer {
public:
    TextBuffer &add(const char *text) {
        size_t n = std::strlen(text);
        if (n > Capacity - 1 - length_) n = Capacity - 1 - length_;
        std::memcpy(text_ + length_, text, n);
        length_ += n;
        text_[length_] = 0;
        return *this;
    }
    const char *c_str() const { return text_; }

private:
    char text_[Capacity] = {};
    size_t length_ = 0;
};

}  // namespace morvanta
