#pragma once
// The markup of elements last written from a key, written again for the same
// key instead of built tag by tag: a slide's or a document's runs mostly
// share their properties, whose elements are then the same bytes run after
// run. One record per place that writes such elements; per thread, as each
// converter writes on its own.

#include "writer/XMLFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>

template <class Key> class XMLMarkupRecord {
public:
    /// Writes the elements `write` writes for `key` into `w`: from the record
    /// when it holds this key written by this writer at this level.
    template <class Write> void write(XMLFileWriter& w, const Key& key, Write&& write) {
        if (writer_ == w.id() && level_ == w.level() && key_ == key) {
            w.writeMarkup(markup_);
            return;
        }
        const XMLFileWriter::MarkupMark mark = w.markMarkup();
        std::forward<Write>(write)();
        if (const auto written = w.markupSince(mark)) {
            writer_ = w.id();
            level_ = w.level();
            key_ = key;
            markup_.assign(*written);
        } else {
            writer_ = 0;
        }
    }

private:
    uint64_t writer_ = 0; // no writer has id 0
    int32_t level_ = -1;
    Key key_{};
    std::string markup_;
};
