/*
 * Keeps one document run's scratch folder and its map from image keys to written file paths.
 * forDocument attaches a single cache to the document's implementation the first time it is asked
 * for. folder() creates the folder lazily. store, alias and find record and look up paths, and
 * only store counts as an extraction. The destructor removes the folder with everything in it, so
 * each path handed out is usable only while the cache lives.
 */
#include "platform/image/ImageFileCache.h"

#include "platform/Files.h"
#include "platform/Uuid.h"
#include "platform/pdf/QpdfAccess.h"

namespace platform {

ImageFileCache::ImageFileCache(std::string parentFolder) : parent_(std::move(parentFolder)) {}

ImageFileCache::~ImageFileCache() {
    if (folder_)
        removeAll(*folder_);
}

std::shared_ptr<ImageFileCache>
ImageFileCache::forDocument(const std::shared_ptr<PdfDocumentImpl>& document) {
    if (!document)
        return nullptr;
    if (!document->imageFileCache)
        document->imageFileCache = std::make_shared<ImageFileCache>();
    return document->imageFileCache;
}

std::optional<std::string> ImageFileCache::folder() {
    if (folder_)
        return folder_;
    // The process's scratch folder is made private by scratchFolder itself;
    // only a parent the caller named is made here.
    std::string parent = parent_.empty() ? scratchFolder() : parent_;
    if (!parent_.empty() && !createDirectories(parent))
        return std::nullopt;
    // Up to four fresh UUID names are tried, because an exclusive create fails when the name
    // already exists; after four failures folder_ stays unset, so a later call tries again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string candidate = appendPathComponent(parent, "Temp-" + newUUIDString());
        if (createFolderExclusively(candidate)) {
            folder_ = candidate;
            return folder_;
        }
    }
    return std::nullopt;
}

const std::optional<std::string>* ImageFileCache::find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void ImageFileCache::store(const std::string& key, std::optional<std::string> path) {
    entries_[key] = std::move(path);
    ++stored_;
}

void ImageFileCache::alias(const std::string& key, std::optional<std::string> path) {
    entries_[key] = std::move(path);
}

} // namespace platform
