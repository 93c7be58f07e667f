// Floating-object anchoring of QVDocxPage: every floating run of a page sits
// in its first paragraph, behind the text or in front of it by paint order.
#include "docx/QVDocxPage.h"

#include "docx/QVDocxParagraph.h"
#include "docx/QVDocxRunImage.h"
#include "docx/QVDocxRunPath.h"
#include "docx/QVDocxRunPict.h"
#include "docx/QVDocxRunText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Word's stacking orders: objects behind the text count up from -251657498,
// so 251661312 - |z| puts them in front in the same order (3814, 3815, ...).
constexpr int32_t kFrontBase = 251661312;
// Paths of one group from which it is written as a picture: a reader keeps
// every shape of a group as an object of its own and redraws them all each
// time the page is laid out again (LibreOffice: about a second per thousand
// shapes and layout), while a plotted surface or a map of thousands of paths
// prints the same as a picture.
constexpr size_t kPicturePaths = 500;
// The picture's resolution, and the most pixels along a side.
constexpr double kPictureDotsPerInch = 200;
constexpr int kPictureMaxPixels = 4000;

// A rectangle's edges as the standardized rectangle's minX() ... maxY() give
// them, worked out inline: the tests below run for every path against every
// text run of the page.
struct Bounds {
    double x0, y0, x1, y1;
};

inline double low(double origin, double size) {
    return std::min(origin, origin + size);
}
inline double high(double origin, double size) {
    return std::max(origin, origin + size);
}

inline Bounds boundsOf(const platform::Rect& r) {
    const double x0 = low(r.origin.x, r.size.width), x1 = high(r.origin.x, r.size.width);
    const double y0 = low(r.origin.y, r.size.height), y1 = high(r.origin.y, r.size.height);
    const double w = x1 - x0, h = y1 - y0;
    return {low(x0, w), low(y0, h), high(x0, w), high(y0, h)};
}

/// The two intersect, or the first contains the second.
inline bool overlaps(const Bounds& p, const Bounds& q) {
    return (p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1) ||
           (p.x0 <= q.x0 && q.x1 <= p.x1 && p.y0 <= q.y0 && q.y1 <= p.y1);
}

bool overlaps(const platform::Rect& a, const platform::Rect& b) {
    return overlaps(boundsOf(a), boundsOf(b));
}

void bringToFront(QVDocxRunPict& run) {
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(run.pictZIndex()));
    // Objects already in front (text boxes, text paths) keep their order:
    // mirroring them would reverse their painting order.
    if (low >= 0)
        return;
    run.setPictZIndex(static_cast<int64_t>(kFrontBase - std::abs(static_cast<int64_t>(low))));
}

bool inFront(const QVDocxRunPict& run) {
    return static_cast<int32_t>(static_cast<uint32_t>(run.pictZIndex())) >= 0;
}

int32_t stackingOrder(const QVDocxRunPict& run) {
    return static_cast<int32_t>(static_cast<uint32_t>(run.pictZIndex()));
}

// Objects in front of the text stack as the page paints them, whatever their
// kind. Text boxes and text paths count their stacking orders from 1, paths
// and pictures brought to the front from 3814: a text box painted over a
// white fill stood behind it, and the reader printed the box's words hidden.
// A run stacked below one painted before it is raised just above it; runs
// already in painting order keep their orders.
void stackFrontAsPainted(const std::vector<const QVDocxPage::RunPictArray*>& arrays) {
    std::vector<QVDocxRunPict*> front;
    for (const auto* array : arrays)
        for (const auto& run : *array)
            if (inFront(*run))
                front.push_back(run.get());
    std::stable_sort(front.begin(), front.end(),
                     [](const auto* a, const auto* b) { return a->drawIndex() < b->drawIndex(); });
    std::optional<int64_t> below;
    for (QVDocxRunPict* run : front) {
        int64_t z = stackingOrder(*run);
        if (below && z <= *below && *below < INT32_MAX) {
            z = *below + 1;
            run->setPictZIndex(z);
        }
        below = z;
    }
}

// The floating runs that stand for the page's paths: each path joins the
// latest group on its side of the text, where it is stacked at the group's
// first member, unless a picture or text box stacked between that member and
// the path overlaps the path; then it starts a group. Overlapping objects
// thus keep their stacking, and a page's drawing is a few objects however
// its paths and text alternate. Text on a path ends every group.
// A group behind the text is drawn by LibreOffice over every picture behind
// the text that it covers, whatever their stacking orders (a chart's picture
// printed blank under the poster's background); the paths of such a group
// are written one by one, in their own stacking orders, as readers honour
// them for single shapes.
std::vector<std::shared_ptr<QVDocxRunPict>>
groupedPaths(const QVDocxPage::RunPictArray& paths, const QVDocxPage::RunPictArray& pictures,
             const std::vector<const QVDocxPage::RunPictArray*>& others) {
    struct Other {
        int32_t z;
        platform::Rect rect;
    };
    std::vector<Other> stacked;
    for (const auto* array : others)
        for (const auto& run : *array)
            stacked.push_back({stackingOrder(*run), run->displayRect()});
    auto blocked = [&](int32_t from, int32_t to, const platform::Rect& rect) {
        for (const Other& o : stacked)
            if (o.z > from && o.z < to && overlaps(o.rect, rect))
                return true;
        return false;
    };

    // Entries in order of their first painting: a group (index) or a run.
    std::vector<QVDocxRunPathGroup::Members> groups;
    std::vector<std::pair<std::optional<size_t>, std::shared_ptr<QVDocxRunPict>>> entries;
    std::optional<size_t> latest[2];
    for (const auto& run : paths) {
        auto path = std::dynamic_pointer_cast<const QVDocxRunPath>(run);
        if (!path) {
            latest[0].reset(), latest[1].reset();
            entries.push_back({std::nullopt, run});
            continue;
        }
        std::optional<size_t>& group = latest[inFront(*path) ? 1 : 0];
        if (group && !blocked(stackingOrder(*groups[*group].front()), stackingOrder(*path),
                              path->displayRect())) {
            groups[*group].push_back(std::move(path));
            continue;
        }
        group = groups.size();
        groups.push_back({std::move(path)});
        entries.push_back({group, nullptr});
    }

    auto coversPictureAbove = [&](const QVDocxRunPathGroup::Members& members) {
        const int32_t z = stackingOrder(*members.front());
        if (z >= 0 || members.size() >= kPicturePaths)
            return false;
        platform::Rect extent = members.front()->displayRect();
        for (const auto& m : members)
            extent = extent.unionWith(m->displayRect());
        for (const auto& picture : pictures) {
            const int32_t above = stackingOrder(*picture);
            if (above < 0 && above > z && overlaps(picture->displayRect(), extent))
                return true;
        }
        return false;
    };

    std::vector<std::shared_ptr<QVDocxRunPict>> out;
    for (auto& [group, run] : entries) {
        if (!group) {
            out.push_back(std::move(run));
        } else if (groups[*group].size() == 1 || coversPictureAbove(groups[*group])) {
            for (const auto& member : groups[*group])
                out.push_back(std::const_pointer_cast<QVDocxRunPath>(member));
        } else {
            out.push_back(std::make_shared<QVDocxRunPathGroup>(std::move(groups[*group])));
        }
    }
    return out;
}

// A reader hides a paragraph whose text is all hidden, and with it every
// object anchored there (LibreOffice printed a scan under its invisible OCR
// words blank): such a paragraph holding floating objects gets a visible
// space after its text.
void keepAnchorVisible(QVDocxParagraph& paragraph) {
    const QVDocxRunText* hidden = nullptr;
    bool floating = false;
    for (const auto& run : paragraph.runArray()) {
        const QVDocxRunText* text = run->asRunText();
        if (!text) {
            floating = true;
        } else if (!text->rProperty().vanish && !text->runText().empty()) {
            return;
        } else if (text->rProperty().vanish && !hidden) {
            hidden = text;
        }
    }
    if (!hidden || !floating)
        return;
    auto space = std::make_shared<QVDocxRunText>();
    QVDocx_RPr visible = hidden->rProperty();
    visible.vanish = 0;
    space->setRProperty(std::move(visible));
    space->setRunText(u" ");
    paragraph.runArray().push_back(std::move(space));
}

} // namespace

bool QVDocxPage::haveTextUpperInRect(const platform::Rect& rect, uint64_t drawIndex) const {
    const Bounds bounds = boundsOf(rect);
    for (const auto& p : paragraphArray_)
        for (const auto& run : p->runArray())
            if (run->drawIndex() > drawIndex && run->asRunText() &&
                overlaps(bounds, boundsOf(run->displayRect())))
                return true;
    for (const DrawnCopy& copy : droppedTextCopies_)
        if (copy.drawIndex > drawIndex && overlaps(bounds, boundsOf(copy.rect)))
            return true;
    return false;
}

bool QVDocxPage::haveImageUpperInRect(const platform::Rect& rect, uint64_t drawIndex) const {
    for (const auto& run : runImageArray_)
        if (run->drawIndex() > drawIndex && overlaps(rect, run->displayRect()))
            return true;
    return false;
}

bool QVDocxPage::haveTextInRect(const platform::Rect& rect) const {
    const Bounds bounds = boundsOf(rect);
    for (const auto& p : paragraphArray_)
        for (const auto& run : p->runArray())
            if (run->asRunText() && overlaps(bounds, boundsOf(run->displayRect())))
                return true;
    for (const DrawnCopy& copy : droppedTextCopies_)
        if (overlaps(bounds, boundsOf(copy.rect)))
            return true;
    for (const auto& box : runTextBoxArray_)
        if (overlaps(bounds, boundsOf(box->displayRect())))
            return true;
    return false;
}

bool QVDocxPage::haveImagePaintedBetween(uint64_t after, uint64_t before) const {
    for (const auto& run : runImageArray_)
        if (run->drawIndex() > after && run->drawIndex() < before)
            return true;
    return false;
}

std::shared_ptr<QVDocxRunPict> QVDocxPage::drawingPicture(const QVDocxRunPict& run) const {
    const auto* group = dynamic_cast<const QVDocxRunPathGroup*>(&run);
    if (!group || group->members().size() < kPicturePaths || !drawingPictureSink_)
        return nullptr;
    const auto stored = drawingPictureSink_(
        group->pictureKey(kPictureDotsPerInch, kPictureMaxPixels), [group](platform::Rect& box) {
            return group->picture(kPictureDotsPerInch, kPictureMaxPixels, box);
        });
    if (!stored)
        return nullptr;
    const platform::Rect& box = stored->box;
    QVDocxImageInfo info;
    info.displayX = box.minX(), info.displayY = box.minY();
    info.displayWidth = box.size.width, info.displayHeight = box.size.height;
    info.vertices = {platform::Point{box.minX(), box.minY()},
                     {box.maxX(), box.minY()},
                     {box.maxX(), box.maxY()},
                     {box.minX(), box.maxY()}};
    auto picture = std::make_shared<QVDocxRunImage>();
    picture->setRunImageID(stored->imageID);
    picture->setRunImageTitle("Drawing");
    picture->setPictInfo(std::move(info));
    picture->setDrawIndex(run.drawIndex());
    picture->setPictZIndex(run.pictZIndex());
    picture->setRProperty(run.rProperty());
    return picture;
}

void QVDocxPage::_insertFloatRunPicts() {
    if (paragraphArray_.empty())
        return;
    QVDocxParagraph& first = *paragraphArray_.front();
    RunPictArray floating;
    for (const auto& run : runImageArray_) {
        if (!haveTextUpperInRect(run->displayRect(), run->drawIndex()))
            bringToFront(*run);
        floating.push_back(run);
    }
    const QVDocxRunPict* previous = nullptr;
    for (const auto& run : runPathArray_) {
        const platform::Rect rect = run->displayRect();
        const bool path = std::dynamic_pointer_cast<const QVDocxRunPath>(run) != nullptr;
        // A path that no text touches looks the same on either side of the
        // text; it stays with the path painted just before it, so a drawing
        // partly under text is not cut into many objects.
        const bool withPrevious =
            path && previous && !inFront(*previous) &&
            !haveImagePaintedBetween(previous->drawIndex(), run->drawIndex()) &&
            !haveTextInRect(rect);
        if (!withPrevious && !haveTextUpperInRect(rect, run->drawIndex()) &&
            !haveImageUpperInRect(rect, run->drawIndex()))
            bringToFront(*run);
        previous = path ? run.get() : nullptr;
    }
    stackFrontAsPainted({&runImageArray_, &runPathArray_, &runTextBoxArray_});
    for (auto& run :
         groupedPaths(runPathArray_, runImageArray_, {&runImageArray_, &runTextBoxArray_})) {
        if (auto picture = drawingPicture(*run))
            run = std::move(picture);
        floating.push_back(std::move(run));
    }
    for (const auto& run : runTextBoxArray_)
        floating.push_back(run);
    // A reader may stack floating objects by their order in the document
    // rather than by their stacking orders (LibreOffice drew a chart's white
    // plot area, behind the text, over its grid lines in front of it): they
    // are written as they stack, those behind the text first, each side in
    // the order the page paints them.
    std::stable_sort(floating.begin(), floating.end(), [](const auto& a, const auto& b) {
        const bool frontA = inFront(*a), frontB = inFront(*b);
        return frontA != frontB ? frontB : a->drawIndex() < b->drawIndex();
    });
    // A picture in front of the text that a group of paths painted after it
    // covers goes into a group too: LibreOffice stacks a lone picture over
    // every group in front of the text, but groups among themselves as written.
    std::vector<size_t> groupsAt;
    for (size_t j = 0; j < floating.size(); ++j)
        if (dynamic_cast<const QVDocxRunPathGroup*>(floating[j].get()))
            groupsAt.push_back(j);
    for (size_t i = 0; i < floating.size() && !groupsAt.empty(); ++i) {
        auto* picture = dynamic_cast<QVDocxRunImage*>(floating[i].get());
        if (!picture || !inFront(*picture))
            continue;
        for (auto j = std::upper_bound(groupsAt.begin(), groupsAt.end(), i); j != groupsAt.end();
             ++j)
            if (overlaps(floating[*j]->displayRect(), picture->displayRect())) {
                picture->setInGroup(true);
                break;
            }
    }
    for (auto& run : floating)
        first.runArray().push_back(std::move(run));
    keepAnchorVisible(first);
}
