/*
 * Adds a file to the desktop's recently-used XBEL list. The list's location comes from the
 * environment. The list is read whole, parsed with libxml2, edited in memory and written back
 * whole. AddToRecentlyUsed drives the whole process, and the helpers in the unnamed namespace
 * format time stamps, read attributes, and find elements or namespace declarations. Bookmarks are
 * keyed by the URI from FileUri, so adding the same path again finds its existing entry. Only this
 * program's application element gains a use, and every other parsed element is carried over into
 * the output.
 */
#include "platform/recently_used.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include "base/byte_stream.h"
#include "platform/file_system.h"

namespace {

// Namespace URIs for the bookmark: and mime: elements, and the metadata owner whose block is
// edited. Child compares namespaces by these URIs, not by prefix.
constexpr const char* kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr const char* kOwner = "http://freedesktop.org";
// A list larger than this is not a list this program should rewrite.
constexpr size_t kMaxListBytes = 64 * 1024 * 1024;

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return X(s.c_str()); }

// Frees the parsed or new document on every return path of AddToRecentlyUsed, early failures
// included.
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Formats UTC seconds as an XBEL stamp with a zero fraction; e.g. 1000000000 gives
// 2001-09-09T01:46:40.000000Z.
std::string Stamp(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
  return buf;
}

// A missing attribute yields an empty string, the same as an empty value; the copy libxml2 returns
// is freed here.
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* v = xmlGetProp(node, X(name));
  if (!v) return std::string();
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// The first element child with the name (in the namespace, when given) and,
// when attr is given, that attribute value.
xmlNode* Child(xmlNode* parent, const char* name, const char* nsHref, const char* attr = nullptr,
               const std::string& value = std::string()) {
  for (xmlNode* n = parent->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, X(name))) continue;
    // With nsHref null the element must carry no namespace at all; with it, the namespace URI must
    // match, whatever prefix the list uses.
    if (nsHref ? !(n->ns && xmlStrEqual(n->ns->href, X(nsHref))) : n->ns != nullptr) continue;
    if (attr && Attribute(n, attr) != value) continue;
    return n;
  }
  return nullptr;
}

// Reuses a declaration already in scope at the root, keeping the list's own prefix; only when none
// exists is one declared on the root with the given prefix.
xmlNs* RootNamespace(xmlDoc* doc, xmlNode* root, const char* href, const char* prefix) {
  if (xmlNs* ns = xmlSearchNsByHref(doc, root, X(href))) return ns;
  return xmlNewNs(root, X(href), X(prefix));
}

// Also true for an empty string, so an empty or whitespace-only list file is treated like a
// missing one and started afresh.
bool IsAllBlank(const std::string& bytes) {
  return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::string RecentlyUsedFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/recently-used.xbel";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/recently-used.xbel";
  return std::string();
}

// Encodes byte by byte, so a UTF-8 character becomes one %XX per byte: 'ü' (C3 BC) gives %C3%BC
// and a space gives %20. '/' is kept, so the path's separators survive.
std::string FileUri(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKept = "!$&'()*+,-./:=@_~";
  std::string out = "file://";
  for (char ch : absolutePath) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kKept.find(ch) != std::string_view::npos) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool AddToRecentlyUsed(std::string_view path, const RecentlyUsedEntry& entry, int64_t now) {
  const std::string file = RecentlyUsedFile();
  if (file.empty() || path.empty()) return false;
  std::error_code ec;
  // absolute() puts the current folder before a relative path; lexically_normal then drops '.' and
  // folds '..' textually, so 'a/./b' and 'a/b' give the same URI.
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(std::string(path)), ec);
  if (ec) return false;
  const std::string uri = FileUri(absolute.lexically_normal().string());
  // One stamp serves every attribute set in this call; now of 0 means the current time.
  const std::string stamp = Stamp(now != 0 ? now : static_cast<int64_t>(std::time(nullptr)));

  DocPtr doc;
  struct stat st;
  // When stat fails, the list is treated as absent and a new document is made. An existing list
  // must be a regular file within kMaxListBytes, must be readable, and must parse to an xbel root,
  // or the call returns false with the file untouched.
  if (::stat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxListBytes) return false;
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    if (!IsAllBlank(bytes)) {
      // NONET keeps the parser off the network, and without XML_PARSE_NOENT entity references are
      // not replaced by their content. Errors and warnings are silenced, and a failed parse leaves
      // doc null.
      doc.reset(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
      xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
      if (!root || !xmlStrEqual(root->name, X("xbel"))) return false;  // not ours to replace
    }
  }
  // Reached for a missing or blank list: a bare xbel root with version 1.0; the namespaces are
  // declared just below.
  if (!doc) {
    doc.reset(xmlNewDoc(X("1.0")));
    xmlNode* root = xmlNewNode(nullptr, X("xbel"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, X("version"), X("1.0"));
  }
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNs* bookmarkNs = RootNamespace(doc.get(), root, kBookmarkNs, "bookmark");
  xmlNs* mimeNs = RootNamespace(doc.get(), root, kMimeNs, "mime");

  // The href must match the URI string exactly, so an entry escaped differently is not found and a
  // second bookmark is added.
  xmlNode* bookmark = Child(root, "bookmark", nullptr, "href", uri);
  if (!bookmark) {
    bookmark = xmlNewChild(root, nullptr, X("bookmark"), nullptr);
    xmlSetProp(bookmark, X("href"), X(uri));
    // added is written only when the bookmark is created, so repeated uses keep the first time
    // while modified and visited move on.
    xmlSetProp(bookmark, X("added"), X(stamp));
  }
  xmlSetProp(bookmark, X("modified"), X(stamp));
  xmlSetProp(bookmark, X("visited"), X(stamp));
  // Each level below is find-or-create, so an existing info, metadata or applications element is
  // reused and never duplicated.
  xmlNode* info = Child(bookmark, "info", nullptr);
  if (!info) info = xmlNewChild(bookmark, nullptr, X("info"), nullptr);
  xmlNode* metadata = Child(info, "metadata", nullptr, "owner", kOwner);
  if (!metadata) {
    metadata = xmlNewChild(info, nullptr, X("metadata"), nullptr);
    xmlSetProp(metadata, X("owner"), X(kOwner));
  }
  // A mime type already listed is kept; entry.mimeType is written only where the metadata has
  // none.
  if (!Child(metadata, "mime-type", kMimeNs)) {
    xmlNode* mime = xmlNewChild(metadata, mimeNs, X("mime-type"), nullptr);
    xmlSetProp(mime, X("type"), X(entry.mimeType));
  }
  xmlNode* apps = Child(metadata, "applications", kBookmarkNs);
  if (!apps) apps = xmlNewChild(metadata, bookmarkNs, X("applications"), nullptr);
  xmlNode* app = Child(apps, "application", kBookmarkNs, "name", entry.appName);
  long count = 0;
  if (!app) {
    app = xmlNewChild(apps, bookmarkNs, X("application"), nullptr);
    xmlSetProp(app, X("name"), X(entry.appName));
  } else {
    // A missing or non-numeric count parses as 0, and a negative one is clamped to 0. E.g.
    // count="3" is stored as 4 below, and a new application gets 1.
    count = std::strtol(Attribute(app, "count").c_str(), nullptr, 10);
    if (count < 0) count = 0;
  }
  // exec is stored inside single quotes: the default entry gives 'orvalis %f'.
  xmlSetProp(app, X("exec"), X("'" + entry.appExec + "'"));
  xmlSetProp(app, X("modified"), X(stamp));
  xmlSetProp(app, X("count"), X(std::to_string(count + 1)));

  xmlChar* out = nullptr;
  int size = 0;
  // Indented UTF-8 output; out stays null if serialising fails.
  xmlDocDumpFormatMemoryEnc(doc.get(), &out, &size, "UTF-8", 1);
  if (!out) return false;
  const std::string bytes(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
  xmlFree(out);
  // Makes the list's missing parent folders; the file name has no trailing separator, so it is not
  // made as a folder.
  if (!MakePath(file)) return false;
  DByteStream stream;
  if (!stream.OpenWrite(file)) return false;
  stream.Write(bytes);
  // The result of Close is returned, so a failure to finish the write shows as false.
  return stream.Close();
}
