#include "platform/pdf/PdfDocument.h"

#include "platform/pdf/PdfBudgetExceeded.h"
#include "platform/pdf/PdfFileSource.h"

#include "platform/Files.h"
#include "platform/pdf/QpdfAccess.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <set>

#include <sys/stat.h>

namespace platform {

std::unique_ptr<QPDF> makeQuietQPDF() {
    auto q = std::make_unique<QPDF>();
    auto logger = QPDFLogger::create();
    auto discard = std::make_shared<Pl_Discard>();
    logger->setInfo(discard);
    logger->setWarn(discard);
    logger->setError(discard);
    q->setLogger(logger);
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(true);
    return q;
}

namespace {

/// A page that holds thousands of annotations as direct objects keeps them
/// all parsed as long as the document is open (32,000 links take over 100 MB
/// in qpdf's objects), yet only those whose appearance prints are drawn. The
/// document is only read, so a page lets go of the others once found; an
/// annotation held as a reference is kept and judged when the page is drawn,
/// so that finding the pages parses none of them.
void keepPrintedAnnotations(QPDFObjectHandle page) {
    if (!page.hasKey("/Annots"))
        return;
    QPDFObjectHandle annots = page.getKey("/Annots");
    std::vector<QPDFObjectHandle> kept;
    if (annots.isArray()) {
        for (QPDFObjectHandle item : annots.getArrayAsVector()) {
            if (item.isIndirect() || isPrintedAnnotation(PdfObjectAccess::wrap(item)))
                kept.push_back(item);
        }
    }
    if (kept.empty())
        page.removeKey("/Annots");
    else if (kept.size() != size_t(annots.getArrayNItems()))
        page.replaceKey("/Annots", QPDFObjectHandle::newArray(kept));
}

/// Walks page-tree nodes from `root`, appending the pages in order. Each node
/// is walked once: a kid that leads back to a node already walked (a loop, or
/// a node listed twice) is skipped, and kids that are no dictionaries or empty
/// nodes are left out. A page listed twice is converted twice, as its tree says.
/// Answers false when the tree is damaged: `root` is no node, or a kid is
/// missing or no dictionary.
bool walkPageTree(QPDFObjectHandle root, std::set<QPDFObjGen>& walked,
                  std::vector<QPDFObjectHandle>& pages) {
    auto isNode = [](QPDFObjectHandle h) { return h.getKey("/Kids").isArray(); };
    auto enter = [&walked](QPDFObjectHandle node) {
        // Direct nodes cannot be reached twice.
        return !node.isIndirect() || walked.insert(node.getObjGen()).second;
    };
    if (!root.isDictionary() || !isNode(root))
        return false;
    if (!enter(root))
        return true;
    bool sound = true;
    struct Frame {
        QPDFObjectHandle kids;
        int next;
    };
    // An explicit stack: a deep tree must not exhaust the call stack.
    std::vector<Frame> stack{{root.getKey("/Kids"), 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.kids.getArrayNItems()) {
            stack.pop_back();
            continue;
        }
        QPDFObjectHandle kid = top.kids.getArrayItem(top.next++);
        if (!kid.isDictionary()) {
            sound = false;
            continue;
        }
        if (isNode(kid)) {
            if (enter(kid))
                stack.push_back({kid.getKey("/Kids"), 0});
        } else if (!kid.getKey("/Type").isNameAndEquals("/Pages")) {
            keepPrintedAnnotations(kid);
            pages.push_back(kid);
        }
    }
    return sound;
}

/// The catalog's page tree. Some files point /Pages at a page or an inner
/// node: climb to the top, as far as /Parent leads without a loop.
QPDFObjectHandle pageTreeRoot(QPDF& q) {
    QPDFObjectHandle root = q.getRoot().getKey("/Pages");
    std::set<QPDFObjGen> climbed;
    while (root.isDictionary() && root.getKey("/Parent").isDictionary() &&
           (!root.isIndirect() || climbed.insert(root.getObjGen()).second))
        root = root.getKey("/Parent");
    return root;
}

/// The document's pages: the catalog's page tree; when that is damaged and
/// gives no page (no /Pages, a root that is broken or has no kids, kids that
/// are missing), the trees whose roots are found among the file's objects, and
/// failing those every page object of the file, in object order. A sound tree
/// without pages stays empty: pages that no tree lists are not brought back.
std::vector<QPDFObjectHandle> collectPages(QPDF& q) {
    std::vector<QPDFObjectHandle> pages;
    std::set<QPDFObjGen> walked;
    try {
        QPDFObjectHandle root = pageTreeRoot(q);
        if (walkPageTree(root, walked, pages) || !pages.empty())
            return pages;
    } catch (const std::exception&) {
        // qpdf gave up part way: the pages found so far stand.
        if (!pages.empty())
            return pages;
    }
    try {
        std::vector<QPDFObjectHandle> orphans;
        for (const auto& entry : q.getXRefTable()) {
            QPDFObjectHandle h = q.getObjectByObjGen(entry.first);
            if (!h.isDictionary())
                continue;
            if (h.getKey("/Kids").isArray()) {
                if (!h.getKey("/Parent").isDictionary())
                    walkPageTree(h, walked, pages);
            } else if (h.getKey("/Type").isNameAndEquals("/Page")) {
                keepPrintedAnnotations(h);
                orphans.push_back(h);
            }
        }
        if (pages.empty())
            pages = std::move(orphans);
    } catch (const std::exception&) {
    }
    return pages;
}

bool isPageObject(QPDFObjectHandle h) {
    return h.isDictionary() && !h.getKey("/Kids").isArray() &&
           !h.getKey("/Type").isNameAndEquals("/Pages");
}

/// A node's /Count when it is a whole number of pages no larger than `limit`.
std::optional<size_t> nodeCount(QPDFObjectHandle node, size_t limit) {
    QPDFObjectHandle count = node.getKey("/Count");
    if (!count.isInteger() || count.getIntValue() < 0 ||
        static_cast<unsigned long long>(count.getIntValue()) > limit)
        return std::nullopt;
    return size_t(count.getIntValue());
}

/// How `node`'s pages fall among its kids, when nothing in the node says it
/// is damaged; none otherwise. A node whose /Count is the number of its kids
/// is taken as listing pages when each kid is a distinct reference to an
/// object the file holds (neither test reads the kid); any other node has its
/// kids read, and their counts (1 for a page) must add up to its /Count.
std::optional<PageTreeIndex::Node> readNode(QPDF& q, PageTreeIndex& tree, QPDFObjectHandle node) {
    if (node.isIndirect()) {
        auto known = tree.nodes.find(node.getObjGen());
        if (known != tree.nodes.end())
            return known->second;
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray())
        return std::nullopt;
    const size_t items = size_t(kids.getArrayNItems());
    // No tree lists more pages than its file has objects, unless it lists a
    // page more than once: that rare tree is walked whole.
    if (!tree.objects) {
        tree.objects.emplace();
        const std::map<QPDFObjGen, QPDFXRefEntry> xref = q.getXRefTable();
        tree.objects->reserve(xref.size());
        for (const auto& entry : xref)
            tree.objects->push_back(entry.first); // in order: the table is sorted
    }
    const std::optional<size_t> count = nodeCount(node, tree.objects->size());
    if (!count)
        return std::nullopt;
    PageTreeIndex::Node read;
    if (*count == items && items > 0) {
        const std::vector<QPDFObjGen>& objects = *tree.objects;
        std::vector<bool> listed(objects.size());
        for (size_t i = 0; i < items; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(int(i));
            if (!kid.isIndirect())
                return std::nullopt;
            const QPDFObjGen og = kid.getObjGen();
            auto at = std::lower_bound(objects.begin(), objects.end(), og);
            if (at == objects.end() || !(*at == og))
                return std::nullopt;
            const auto index = size_t(at - objects.begin());
            if (listed[index])
                return std::nullopt;
            listed[index] = true;
        }
        read.flat = true;
    } else {
        size_t sum = 0;
        std::set<QPDFObjGen> inner;
        for (size_t i = 0; i < items; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(int(i));
            if (!kid.isDictionary())
                return std::nullopt;
            size_t pages = 1;
            if (kid.getKey("/Kids").isArray()) {
                // A node listed twice is walked once: its pages count once.
                if (kid.isIndirect() && !inner.insert(kid.getObjGen()).second)
                    return std::nullopt;
                const std::optional<size_t> under = nodeCount(kid, tree.objects->size());
                if (!under)
                    return std::nullopt;
                pages = *under;
            } else if (kid.getKey("/Type").isNameAndEquals("/Pages")) {
                return std::nullopt; // a node without kids
            }
            read.counts.push_back(pages);
            sum += pages;
        }
        if (sum != *count)
            return std::nullopt;
    }
    if (node.isIndirect())
        tree.nodes.emplace(node.getObjGen(), read);
    return read;
}

/// The catalog's page tree read by its counts, when its root says nothing of
/// damage; none for a tree to walk whole.
std::optional<PageTreeIndex> readPageTree(QPDF& q) {
    try {
        PageTreeIndex tree;
        tree.root = pageTreeRoot(q);
        if (!tree.root.isDictionary())
            return std::nullopt;
        const std::optional<PageTreeIndex::Node> root = readNode(q, tree, tree.root);
        // An empty tree is walked: the walk knows where to look for pages
        // when the catalog's tree gives none.
        if (!root || (!root->flat && root->counts.empty()))
            return std::nullopt;
        tree.count = root->flat ? size_t(tree.root.getKey("/Kids").getArrayNItems())
                                : nodeCount(tree.root, tree.objects->size()).value_or(0);
        if (tree.count == 0)
            return std::nullopt;
        return tree;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// Page `number` (from 1, at most the tree's count) found by descending from
/// the root by the nodes' counts; none when a node on the way is damaged or
/// leads back to one above it.
std::optional<QPDFObjectHandle> descendTo(QPDF& q, PageTreeIndex& tree, size_t number) {
    QPDFObjectHandle node = tree.root;
    size_t index = number - 1; // among the pages under `node`
    std::set<QPDFObjGen> above;
    for (;;) {
        if (node.isIndirect() && !above.insert(node.getObjGen()).second)
            return std::nullopt;
        const std::optional<PageTreeIndex::Node> read = readNode(q, tree, node);
        if (!read)
            return std::nullopt;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (read->flat) {
            if (index >= size_t(kids.getArrayNItems()))
                return std::nullopt;
            QPDFObjectHandle kid = kids.getArrayItem(int(index));
            // A kid that is no page: the node was damaged after all.
            if (!isPageObject(kid))
                return std::nullopt;
            return kid;
        }
        size_t kid = 0;
        while (kid < read->counts.size() && index >= read->counts[kid])
            index -= read->counts[kid++];
        if (kid == read->counts.size())
            return std::nullopt;
        QPDFObjectHandle next = kids.getArrayItem(int(kid));
        if (!next.getKey("/Kids").isArray())
            return next; // a page: its count, 1, was checked with its node
        node = next;
    }
}

const std::vector<QPDFObjectHandle>& pagesOf(PdfDocumentImpl& impl) {
    if (!impl.pages) {
        impl.pageTree.reset();
        impl.pages = collectPages(*impl.qpdf);
    }
    return *impl.pages;
}

size_t countPages(PdfDocumentImpl& impl) {
    if (!impl.pages && !impl.pageTreeLooked) {
        impl.pageTreeLooked = true;
        impl.pageTree = readPageTree(*impl.qpdf);
    }
    if (!impl.pages && impl.pageTree)
        return impl.pageTree->count;
    return pagesOf(impl).size();
}

/// Page `number` (from 1) of a document whose page count is at least
/// `number`; a null object when the walk that damage calls for finds fewer.
QPDFObjectHandle pageAt(PdfDocumentImpl& impl, size_t number) {
    if (!impl.pages && impl.pageTree) {
        std::optional<QPDFObjectHandle> page;
        try {
            page = descendTo(*impl.qpdf, *impl.pageTree, number);
        } catch (const std::exception&) {
            page.reset();
        }
        if (page) {
            keepPrintedAnnotations(*page);
            return *page;
        }
        // Damage on the way: the whole tree is walked as for any other
        // damaged tree, and its pages stand from now on.
    }
    const std::vector<QPDFObjectHandle>& pages = pagesOf(impl);
    return number <= pages.size() ? pages[number - 1] : QPDFObjectHandle();
}

enum class OpenResult { Opened, WrongPassword, Failed };

struct Opened {
    std::unique_ptr<QPDF> qpdf;
    std::shared_ptr<PdfFileSource> file;
    bool encrypted = false;
    bool ownerPasswordMatched = false;
    bool passwordMatched = false;
    /// On failure: the security handler of a file encrypted by one other
    /// than the standard handler (PdfOpenFailure).
    std::string securityHandler;
};

/// The longest handler name told: a name is the file's bytes, and a message
/// that quotes it should stay one line.
constexpr size_t kMaxHandlerName = 64;

/// The /Encrypt /Filter of a file qpdf refused to open, when it names a
/// security handler other than the standard one; empty otherwise. qpdf has
/// read the trailer before it looks at the encryption, so the trailer is
/// there to ask. Each step checks the type first: qpdf warns on its own
/// stream when asked for a key of something that is no dictionary.
std::string foreignSecurityHandler(QPDF& q) {
    try {
        QPDFObjectHandle trailer = q.getTrailer();
        if (!trailer.isDictionary())
            return "";
        QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
        if (!encrypt.isDictionary())
            return "";
        QPDFObjectHandle filter = encrypt.getKey("/Filter");
        if (!filter.isName() || filter.getName() == "/Standard")
            return "";
        // Printable ASCII only: the name goes into messages and JSON.
        std::string name;
        for (char c : filter.getName().substr(1)) {
            if (name.size() == kMaxHandlerName)
                break;
            name.push_back(c > ' ' && c < 127 ? c : '?');
        }
        return name.empty() ? "?" : name;
    } catch (const std::exception&) {
        return "";
    }
}

// Opens the source that `impl` describes. In-memory documents are read from
// impl.memory itself, which lives as long as the document, never from a copy.
// `hexKey`: `password` is the encryption key in hex, used in place of a
// password (qpdf then checks none).
OpenResult openSource(const PdfDocumentImpl& impl, const std::string& password, Opened& out,
                      bool hexKey = false) {
    auto q = makeQuietQPDF();
    q->setPasswordIsHexKey(hexKey);
    try {
        if (!impl.memory.empty() || impl.path.empty()) {
            q->processMemoryFile(impl.description.c_str(), impl.memory.data(), impl.memory.size(),
                                 password.c_str());
        } else {
            out.file = std::make_shared<PdfFileSource>(impl.path);
            q->processInputSource(out.file, password.c_str());
        }
        // A file without a catalog is no document. The page tree is left for
        // the first page lookup: opening to ask whether a file is locked
        // should not parse every page dictionary.
        (void)q->getRoot();
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            return OpenResult::WrongPassword;
        out.securityHandler = foreignSecurityHandler(*q);
        return OpenResult::Failed;
    } catch (const std::exception&) {
        return OpenResult::Failed;
    }
    out.encrypted = q->isEncrypted();
    out.ownerPasswordMatched = out.encrypted && q->ownerPasswordMatched();
    out.passwordMatched = out.encrypted && (q->userPasswordMatched() || q->ownerPasswordMatched());
    out.qpdf = std::move(q);
    return OpenResult::Opened;
}

/// Opens with a password as it was typed (UTF-8). Revisions 2 to 4 of the
/// standard security handler keep passwords in PDFDocEncoding, revisions 5
/// and 6 in UTF-8: when the bytes as given open nothing, or no more than
/// the user's part of a file, their PDFDocEncoding form is tried too, and
/// taken when a file of revision 2 to 4 accepts it for more.
OpenResult openWithTypedPassword(const PdfDocumentImpl& impl, const std::string& password,
                                 Opened& out) {
    const OpenResult asGiven = openSource(impl, password, out);
    if (asGiven == OpenResult::Failed || (asGiven == OpenResult::Opened && !out.encrypted) ||
        out.ownerPasswordMatched)
        return asGiven;
    std::string pdfDoc;
    if (!QUtil::utf8_to_pdf_doc(password, pdfDoc) || pdfDoc == password)
        return asGiven;
    Opened attempt;
    if (openSource(impl, pdfDoc, attempt) != OpenResult::Opened || !attempt.passwordMatched ||
        (asGiven == OpenResult::Opened && out.passwordMatched && !attempt.ownerPasswordMatched))
        return asGiven;
    int R = 0, P = 0;
    try {
        if (!attempt.qpdf->isEncrypted(R, P) || R < 2 || R > 4)
            return asGiven;
    } catch (const std::exception&) {
        return asGiven;
    }
    out = std::move(attempt);
    return OpenResult::Opened;
}

/// Opens a file whose password was refused when its encryption leaves every
/// string and stream in the clear: a standard handler of version 4 or 5 whose
/// /StmF and /StrF are /Identity, so that only attachments (/EFF) are
/// encrypted, and a reader asks for the password when one is opened. qpdf
/// checks the password before anything is read; a stand-in key, which
/// decrypts nothing that is not encrypted, takes its place. Failed for any
/// other encryption: what it encrypts cannot be read without the password.
OpenResult openInTheClear(const PdfDocumentImpl& impl, Opened& out) {
    constexpr size_t kKeyHexDigits = 64; // a 256-bit key; never used
    Opened attempt;
    if (openSource(impl, std::string(kKeyHexDigits, '0'), attempt, true) != OpenResult::Opened)
        return OpenResult::Failed;
    int R = 0, P = 0, V = 0;
    QPDF::encryption_method_e streams = QPDF::e_unknown, strings = QPDF::e_unknown,
                              files = QPDF::e_unknown;
    try {
        if (!attempt.qpdf->isEncrypted(R, P, V, streams, strings, files))
            return OpenResult::Failed;
    } catch (const std::exception&) {
        return OpenResult::Failed;
    }
    // Crypt filters (/StmF, /StrF) exist from version 4 on; before that
    // every string and stream is encrypted.
    if (V < 4 || streams != QPDF::e_none || strings != QPDF::e_none)
        return OpenResult::Failed;
    out = std::move(attempt);
    out.ownerPasswordMatched = false;
    out.passwordMatched = false;
    return OpenResult::Opened;
}

/// Only a regular file (or a link to one) is read: a pipe or a device would
/// be waited on, or read without end.
bool isOpenableFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void adopt(PdfDocumentImpl& impl, Opened& opened) {
    impl.encrypted = opened.encrypted;
    impl.ownerPasswordMatched = opened.ownerPasswordMatched;
    impl.locked = false;
    impl.qpdf = std::move(opened.qpdf);
    impl.file = std::move(opened.file);
    impl.xref.reset();
    impl.forgetPages();
}

std::unique_ptr<PdfDocument> openImpl(std::shared_ptr<PdfDocumentImpl> impl,
                                      PdfDocument* (*make)(std::shared_ptr<PdfDocumentImpl>),
                                      PdfOpenFailure* failure) {
    Opened opened;
    switch (openSource(*impl, "", opened)) {
    case OpenResult::Opened:
        adopt(*impl, opened);
        break;
    case OpenResult::WrongPassword:
        if (openInTheClear(*impl, opened) == OpenResult::Opened) {
            adopt(*impl, opened);
            break;
        }
        impl->encrypted = true;
        impl->locked = true;
        break;
    case OpenResult::Failed:
        if (failure)
            failure->securityHandler = opened.securityHandler;
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(make(std::move(impl)));
}

} // namespace

namespace {
/// Whether a widget's field (its /FT and /Ff, inherited along /Parent) holds
/// form data: a text or choice field, a check box or a radio button (a push
/// button holds none).
bool holdsFieldValue(const PdfObject& widget) {
    constexpr long long kPushButton = 1LL << 16;
    std::optional<std::string> type;
    std::optional<long long> fieldFlags;
    PdfObject node = widget;
    // Field trees are shallow; the bound stops a /Parent loop.
    for (int depth = 0; depth < 32 && node.isDictionary() && !(type && fieldFlags); ++depth) {
        if (!type && node.hasKey("FT"))
            type = node.getName("FT").value_or("");
        if (!fieldFlags && node.hasKey("Ff"))
            fieldFlags = node.getInteger("Ff").value_or(0);
        node = node.get("Parent");
    }
    if (type == "Btn")
        return (fieldFlags.value_or(0) & kPushButton) == 0;
    return type == "Tx" || type == "Ch";
}
} // namespace

bool isPrintedAnnotation(const PdfObject& annotation) {
    if (!annotation.isDictionary())
        return false;
    // A field's widget without an appearance prints the look a viewer makes
    // from its value; other annotations without one print nothing.
    if (!annotation.hasKey("AP") && !(annotation.getName("Subtype") == "Widget" &&
                                      (annotation.hasKey("FT") || annotation.hasKey("Parent"))))
        return false;
    // Flags: 2 Hidden, 4 Print (an annotation without /F does not print),
    // 32 NoView.
    const long long flags = annotation.getInteger("F").value_or(0);
    if ((flags & 2) != 0)
        return false;
    // A field's value (text, choice, a check box's or radio button's state)
    // is the form's data, which viewers show and text tools read whether or
    // not its widget prints: forms written without /F would lose it. Push
    // buttons and other annotations print by flag.
    if ((flags & 4) == 0)
        return (flags & 32) == 0 && annotation.getName("Subtype") == "Widget" &&
               holdsFieldValue(annotation);
    const std::string subtype = annotation.getName("Subtype").value_or("");
    return subtype != "Popup" && subtype != "Link";
}

PdfDocument::PdfDocument(std::shared_ptr<PdfDocumentImpl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() {
    impl_.reset();
#ifdef __GLIBC__
    // Parsing leaves the heap in small freed pieces that glibc keeps; hand
    // them back, so that a document opened only to count its pages does not
    // hold its parse's peak for the rest of the run.
    if (returnsMemoryOnClose_)
        malloc_trim(0);
#endif
}

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path, PdfOpenFailure* failure) {
    if (!isOpenableFile(path))
        return nullptr;
    auto impl = std::make_shared<PdfDocumentImpl>();
    impl->path = path;
    impl->description = path;
    return openImpl(
        std::move(impl),
        [](std::shared_ptr<PdfDocumentImpl> i) { return new PdfDocument(std::move(i)); }, failure);
}

std::unique_ptr<PdfDocument> PdfDocument::openWithPassword(const std::string& path,
                                                           const std::string& password) {
    if (password.empty())
        return open(path);
    if (!isOpenableFile(path))
        return nullptr;
    auto impl = std::make_shared<PdfDocumentImpl>();
    impl->path = path;
    impl->description = path;
    // As unlockWithPassword decides: an encrypted file opens only when qpdf
    // accepted this password.
    Opened opened;
    if (openWithTypedPassword(*impl, password, opened) != OpenResult::Opened ||
        (opened.encrypted && !opened.passwordMatched))
        return nullptr;
    adopt(*impl, opened);
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

std::unique_ptr<PdfDocument> PdfDocument::openFromMemory(const std::string& bytes,
                                                         const std::string& description,
                                                         PdfOpenFailure* failure) {
    if (bytes.empty())
        return nullptr;
    auto impl = std::make_shared<PdfDocumentImpl>();
    impl->memory = bytes;
    impl->description = description.empty() ? "memory" : description;
    return openImpl(
        std::move(impl),
        [](std::shared_ptr<PdfDocumentImpl> i) { return new PdfDocument(std::move(i)); }, failure);
}

bool PdfDocument::isEncrypted() const {
    return impl_->encrypted;
}
bool PdfDocument::isUnlocked() const {
    return !impl_->locked;
}

bool PdfDocument::unlockWithPassword(const std::string& password) {
    // A separate attempt, so that a wrong password leaves this document as it was.
    Opened attempt;
    if (openWithTypedPassword(*impl_, password, attempt) != OpenResult::Opened)
        return false;
    // A file that is not encrypted has nothing to unlock; an encrypted one
    // counts as unlocked only when qpdf accepted this password.
    if (attempt.encrypted && !attempt.passwordMatched)
        return false;
    adopt(*impl_, attempt);
    return true;
}

bool PdfDocument::allowsPrinting() const {
    if (impl_->locked || !impl_->qpdf)
        return false;
    if (!impl_->encrypted || impl_->ownerPasswordMatched)
        return true;
    try {
        return impl_->qpdf->allowPrintLowRes();
    } catch (const std::exception&) {
        return false;
    }
}

size_t PdfDocument::pageCount() const {
    if (impl_->locked || !impl_->qpdf)
        return 0;
    return countPages(*impl_);
}

std::unique_ptr<PdfPage> PdfDocument::page(size_t pageNumber) const {
    if (pageNumber == 0 || pageNumber > pageCount())
        return nullptr;
    try {
        QPDFObjectHandle h = pageAt(*impl_, pageNumber);
        if (!h.isDictionary())
            return nullptr;
        return std::make_unique<PdfPage>(impl_, PdfObjectAccess::wrap(h), pageNumber);
    } catch (const std::exception&) {
        return nullptr;
    }
}

PdfObject PdfDocument::infoDictionary() const {
    if (impl_->locked || !impl_->qpdf)
        return PdfObject();
    try {
        QPDFObjectHandle info = impl_->qpdf->getTrailer().getKey("/Info");
        if (!info.isDictionary())
            return PdfObject();
        return PdfObjectAccess::wrap(info);
    } catch (const std::exception&) {
        return PdfObject();
    }
}

std::string PdfDocument::version() const {
    if (impl_->locked || !impl_->qpdf)
        return "";
    return impl_->qpdf->getPDFVersion();
}

PdfPage::PdfPage(std::shared_ptr<PdfDocumentImpl> doc, PdfObject dictionary, size_t pageNumber)
    : doc_(std::move(doc)), dictionary_(std::move(dictionary)), pageNumber_(pageNumber) {}

namespace {
// Page attributes that the page tree passes down to its pages.
PdfObject inheritedAttribute(const PdfObject& page, const std::string& key) {
    PdfObject node = page;
    // The depth limit guards against a /Parent loop in a damaged file.
    for (int depth = 0; depth < 64 && node.isDictionary(); ++depth) {
        PdfObject v = node.get(key);
        if (!v.isNull())
            return v;
        node = node.get("Parent");
    }
    return PdfObject();
}
} // namespace

std::optional<Rect> PdfPage::mediaBox() const {
    PdfObject box = inheritedAttribute(dictionary_, "MediaBox");
    if (box.arraySize() != 4)
        return std::nullopt;
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
        auto n = box.numberAt(i);
        if (!n || !std::isfinite(*n))
            return std::nullopt;
        v[i] = *n;
    }
    Rect r = Rect{{v[0], v[1]}, {v[2] - v[0], v[3] - v[1]}}.standardized();
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

bool PdfPage::formNeedsAppearances() const {
    if (!doc_ || !doc_->qpdf || doc_->locked)
        return false;
    try {
        QPDFObjectHandle form = doc_->qpdf->getRoot().getKey("/AcroForm");
        return form.isDictionary() && form.getKey("/NeedAppearances").isBool() &&
               form.getKey("/NeedAppearances").getBoolValue();
    } catch (const std::exception&) {
        return false;
    }
}

PdfObject PdfPage::catalogEntry(const std::string& key) const {
    if (!doc_ || !doc_->qpdf || doc_->locked)
        return PdfObject();
    try {
        return PdfObjectAccess::wrap(doc_->qpdf->getRoot().getKey("/" + key));
    } catch (const std::exception&) {
        return PdfObject();
    }
}

int PdfPage::rotation() const {
    auto r = inheritedAttribute(dictionary_, "Rotate").number();
    if (!r || !std::isfinite(*r) || std::fabs(*r) > 1e9)
        return 0;
    return static_cast<int>(*r);
}

namespace {

// The stream object `ref` refers to, read from the file by hand when qpdf
// gives none for it: qpdf reads the stream of an object whose /Length refers
// to that object itself, recovers its length, then drops the object as a
// reference loop. Its data runs to the first "endstream", as qpdf takes it
// for other bad lengths. None for objects the cross-reference table does not
// place in the file, for encrypted files (their data would need the object's
// key) and when what stands there is no stream.
std::optional<QPDFObjectHandle> streamReadByHand(PdfDocumentImpl& doc, QPDFObjGen ref,
                                                 uint64_t maxBytes) {
    if (!doc.qpdf || doc.encrypted || doc.locked)
        return std::nullopt;
    try {
        if (!doc.xref)
            doc.xref = std::make_shared<const std::map<QPDFObjGen, QPDFXRefEntry>>(
                doc.qpdf->getXRefTable());
        auto entry = doc.xref->find(ref);
        if (entry == doc.xref->end() || entry->second.getType() != 1)
            return std::nullopt;
        std::shared_ptr<InputSource> input;
        if (!doc.memory.empty() || doc.path.empty())
            input = std::make_shared<BufferInputSource>(
                doc.description,
                new Buffer(reinterpret_cast<unsigned char*>(doc.memory.data()), doc.memory.size()),
                true);
        else
            input = std::make_shared<PdfFileSource>(doc.path);
        // Offsets count from the header, as qpdf reads them when bytes precede it.
        qpdf_offset_t header = 0;
        {
            char head[1024];
            input->seek(0, SEEK_SET);
            const std::string_view text(head, input->read(head, sizeof head));
            if (size_t at = text.find("%PDF-"); at != std::string_view::npos)
                header = static_cast<qpdf_offset_t>(at);
        }
        input->seek(header + entry->second.getOffset(), SEEK_SET);
        QPDFTokenizer tokenizer;
        const std::string what = "recovered stream";
        const QPDFTokenizer::Token number = tokenizer.readToken(input, what, true);
        const QPDFTokenizer::Token generation = tokenizer.readToken(input, what, true);
        const QPDFTokenizer::Token obj = tokenizer.readToken(input, what, true);
        if (number.getType() != QPDFTokenizer::tt_integer ||
            QUtil::string_to_int(number.getValue().c_str()) != ref.getObj() ||
            generation.getType() != QPDFTokenizer::tt_integer || obj.getValue() != "obj")
            return std::nullopt;
        bool empty = false;
        QPDFObjectHandle dict =
            QPDFObjectHandle::parse(input, what, tokenizer, empty, nullptr, doc.qpdf.get());
        if (!dict.isDictionary())
            return std::nullopt;
        const QPDFTokenizer::Token keyword = tokenizer.readToken(input, what, true);
        if (keyword.getType() != QPDFTokenizer::tt_word || keyword.getValue() != "stream")
            return std::nullopt;
        // The keyword's end of line, then the data up to "endstream".
        char c = 0;
        if (input->read(&c, 1) == 1 && c == '\r' && (input->read(&c, 1) != 1 || c != '\n'))
            input->unreadCh(c);
        else if (c != '\n' && c != '\r')
            input->unreadCh(c);
        std::string data;
        constexpr std::string_view kEnd = "endstream";
        char chunk[65536];
        size_t end = std::string::npos;
        for (size_t looked = 0; end == std::string::npos;) {
            const size_t n = input->read(chunk, sizeof chunk);
            if (n == 0)
                return std::nullopt;
            data.append(chunk, n);
            end = data.find(kEnd, looked);
            looked = data.size() >= kEnd.size() ? data.size() - kEnd.size() + 1 : 0;
            if (end == std::string::npos && data.size() > maxBytes)
                return std::nullopt;
        }
        data.resize(end);
        if (!data.empty() && data.back() == '\n')
            data.pop_back();
        if (!data.empty() && data.back() == '\r')
            data.pop_back();
        dict.removeKey("/Length");
        QPDFObjectHandle stream = doc.qpdf->newStream(data);
        stream.replaceDict(dict);
        return stream;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string PdfPage::contentData(uint64_t maxBytes, size_t* damaged) const {
    PdfContentTrouble trouble;
    std::string out = contentData(maxBytes, trouble);
    if (damaged)
        *damaged = trouble.leftOut;
    return out;
}

std::string PdfPage::contentData(uint64_t maxBytes, PdfContentTrouble& trouble) const {
    std::string out;
    trouble = {};
    PdfObject contents = dictionary_.get("Contents");
    auto append = [this, &out, maxBytes, &trouble](PdfObject s) {
        if (!s.isStream()) {
            const PdfObjectId id = s.objectId();
            if (!id.isIndirect() || !doc_)
                return;
            auto byHand = streamReadByHand(*doc_, QPDFObjGen(id.number, id.generation), maxBytes);
            if (!byHand) {
                // The file was cut while being read: the stream is gone, not
                // missing from the file as it was made.
                if (doc_->file && doc_->file->endedEarly())
                    trouble.fileCut = true;
                return;
            }
            s = PdfObjectAccess::wrap(*byHand);
        }
        if (!s.predictorRowsFit(maxBytes)) {
            ++trouble.leftOut;
            return;
        }
        bool exceeded = false, broken = false;
        const uint64_t left = maxBytes - std::min<uint64_t>(maxBytes, out.size());
        auto data = s.streamData(left, &exceeded, &broken);
        if (exceeded || (data && !out.empty() && out.size() + 1 + data->size() > maxBytes))
            throw PdfBudgetExceeded("The page's content decodes to more than " +
                                    std::to_string(maxBytes) + " bytes.");
        if (broken) {
            if (doc_ && doc_->file && doc_->file->endedEarly())
                trouble.fileCut = true;
            else
                ++trouble.brokenOff;
        }
        if (data) {
            if (!out.empty())
                out.push_back('\n');
            out += *data;
        }
    };
    if (contents.isArray()) {
        for (size_t i = 0; i < contents.arraySize(); ++i)
            append(contents.at(i));
    } else {
        append(contents);
    }
    return out;
}

} // namespace platform
