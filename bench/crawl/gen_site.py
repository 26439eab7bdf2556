#!/usr/bin/env python3
"""Writes a static test site for the crawl benchmark.

The site has N HTML pages in nested folders, every page reachable from
/index.html, and the things a mirroring tool has to get right: images, a
style sheet (with an image of its own), a frameset with two frames, inline
frames, query links (catalog/list.php?page=K, mapped by the web server to
catalog/list-page-K.html), links between folders, "../" links, links from the
server root ("/sec1/..."), full absolute links (with --base), directory links
ending in "/", and a few links to pages that do not exist (404).

Usage: gen_site.py OUTDIR [--pages N] [--base http://127.0.0.1:PORT]

Standard library only. The same arguments always give the same site.
It prints one line with the figures of the site.
"""

import argparse
import os
import posixpath
import struct
import zlib

IMAGE_COUNT = 12  # of each kind: GIF and PNG


def gif_bytes(k):
    """A 1x1 GIF whose single colour depends on k (so no two images are equal)."""
    r, g, b = (k * 37) % 256, (k * 91) % 256, (k * 151) % 256
    return (b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) +
            bytes((r, g, b, 255 - r, 255 - g, 255 - b)) +
            b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) +
            b"\x02\x02\x44\x01\x00" + b"\x3b")


def png_bytes(k):
    """A 2x2 RGB PNG whose colour depends on k."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    pixel = bytes(((k * 53) % 256, (k * 17) % 256, (k * 101) % 256))
    raw = b"".join(b"\x00" + pixel * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


class Site:
    def __init__(self, out, pages, base):
        self.out = out
        self.base = base.rstrip("/") if base else ""
        self.files = {}        # site path ("/sec1/p3.html") -> bytes
        self.broken = 0        # links written to pages that do not exist
        self.pages_wanted = pages

    # --- helpers -----------------------------------------------------------

    @staticmethod
    def rel(from_path, to_path):
        """Relative link from the page at from_path to to_path (both site paths)."""
        start = posixpath.dirname(from_path)
        target = posixpath.relpath(to_path, start)
        if to_path.endswith("/") and not target.endswith("/"):
            target += "/"
        return target

    def put(self, path, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.files[path] = data

    def page(self, path, title, body, head_extra=""):
        css = self.rel(path, "/css/site.css")
        self.put(path,
                 "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                 f"<title>{title}</title>\n"
                 f"<link rel=\"stylesheet\" type=\"text/css\" href=\"{css}\">\n"
                 f"{head_extra}</head>\n<body>\n<a name=\"top\"></a>\n"
                 f"<h1>{title}</h1>\n{body}\n</body>\n</html>\n")

    # --- layout ------------------------------------------------------------

    def build(self):
        n = max(self.pages_wanted, 20)
        # Fixed pages: index, frameset + 2 frames, iframe box, about/index,
        # catalog/index, and the catalog's query pages.
        catalog_pages = max(3, n // 100)
        fixed = 6 + 1 + catalog_pages
        content = max(n - fixed, 10)

        # Folders: sections with parts, some parts with a deeper folder.
        # About 20 content pages per folder; each folder has an index.html,
        # which counts as a content page.
        folder_count = max(2, content // 20)
        folders = []
        sec = 0
        while len(folders) < folder_count:
            folders.append(f"/sec{sec}/")
            for part in range(3):
                if len(folders) >= folder_count:
                    break
                folders.append(f"/sec{sec}/part{part}/")
                if part == 1 and len(folders) < folder_count:
                    folders.append(f"/sec{sec}/part{part}/deep/")
            sec += 1

        # Spread the content pages over the folders: the first page of each
        # folder is its index.html.
        pages = []
        per_folder = {f: [] for f in folders}
        for i in range(content):
            folder = folders[i % len(folders)]
            name = "index.html" if not per_folder[folder] else f"page{i}.html"
            path = folder + name
            per_folder[folder].append(path)
            pages.append(path)

        self.write_static()
        self.write_index(folders)
        self.write_frames(pages)
        self.write_catalog(pages, catalog_pages)
        self.write_content(pages, folders, per_folder, catalog_pages)

    def write_static(self):
        for k in range(IMAGE_COUNT):
            self.put(f"/img/pic{k}.gif", gif_bytes(k))
            self.put(f"/img/pic{k}.png", png_bytes(k))
        self.put("/css/bg.png", png_bytes(255))
        self.put("/css/site.css",
                 "body { font-family: sans-serif; background: #fff url(bg.png) repeat-x; }\n"
                 "h1 { font-size: 1.4em; }\n.nav a { margin-right: 1em; }\n")
        self.page("/widgets/box.html", "Box",
                  "<p>Inline frame content.</p>\n"
                  "<img src=\"../img/pic0.gif\" alt=\"\" width=\"1\" height=\"1\">\n"
                  "<p><a href=\"../index.html\" target=\"_top\">Start</a></p>")
        self.page("/about/index.html", "About",
                  "<p>About this site.</p>\n<p><a href=\"../\">Start</a> "
                  "<a href=\"/catalog/\">Catalog</a></p>")

    def write_index(self, folders):
        lines = ["<ul class=\"nav\">"]
        top = [f for f in folders if f.count("/") == 2]
        for f in top:
            lines.append(f"<li><a href=\"{f[1:]}\">{f.strip('/')}</a></li>")
        lines.append("</ul>")
        lines.append("<p><a href=\"frames/index.html\">Frames</a> "
                     "<a href=\"about/\">About</a> "
                     "<a href=\"catalog/list.php?page=1\">Catalog</a> "
                     "<a href=\"mailto:info@example.org\">Mail</a> "
                     "<a href=\"#top\">Top</a> "
                     "<a href=\"javascript:void(0)\">Script</a></p>")
        lines.append("<p><img src=\"img/pic1.png\" alt=\"\" width=\"2\" height=\"2\"></p>")
        lines.append("<iframe src=\"widgets/box.html\" width=\"300\" height=\"80\"></iframe>")
        self.page("/index.html", "Crawl benchmark site", "\n".join(lines))

    def write_frames(self, pages):
        self.put("/frames/index.html",
                 "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\n"
                 "<html>\n<head>\n<title>Frames</title>\n</head>\n"
                 "<frameset cols=\"25%,75%\">\n"
                 "<frame src=\"nav.html\" name=\"nav\">\n"
                 "<frame src=\"main.html\" name=\"main\">\n"
                 "<noframes><body><a href=\"main.html\">Main</a></body></noframes>\n"
                 "</frameset>\n</html>\n")
        links = "\n".join(
            f"<li><a href=\"{self.rel('/frames/nav.html', p)}\" target=\"main\">{p}</a></li>"
            for p in pages[:10])
        self.page("/frames/nav.html", "Navigation",
                  f"<ul>\n{links}\n</ul>\n<p><a href=\"../index.html\" target=\"_top\">Start</a></p>")
        self.page("/frames/main.html", "Main frame",
                  "<p>Choose a page on the left.</p>\n"
                  "<img src=\"../img/pic2.gif\" alt=\"\" width=\"1\" height=\"1\">")

    def write_catalog(self, pages, catalog_pages):
        self.page("/catalog/index.html", "Catalog",
                  "<p><a href=\"list.php?page=1\">First list page</a> "
                  "<a href=\"list.php?page=2&amp;sort=name\">Second, sorted</a></p>")
        per = max(1, len(pages) // catalog_pages)
        for k in range(1, catalog_pages + 1):
            here = "/catalog/list.php"
            items = pages[(k - 1) * per:(k - 1) * per + min(per, 15)]
            body = ["<ul>"]
            for p in items:
                body.append(f"<li><a href=\"{self.rel(here, p)}\">{p}</a></li>")
            body.append("</ul>\n<p class=\"nav\">")
            if k > 1:
                body.append(f"<a href=\"list.php?page={k - 1}\">previous</a>")
            if k < catalog_pages:
                body.append(f"<a href=\"list.php?page={k + 1}\">next</a>")
            body.append("<a href=\"./\">catalog</a></p>")
            body.append(f"<img src=\"../img/pic{k % IMAGE_COUNT}.png\" alt=\"\" width=\"2\" height=\"2\">")
            # The file the server answers list.php?page=K with.
            self.page(f"/catalog/list-page-{k}.html", f"List page {k}", "\n".join(body))

    def write_content(self, pages, folders, per_folder, catalog_pages):
        n = len(pages)
        for i, path in enumerate(pages):
            folder = posixpath.dirname(path) + "/"
            body = []
            if path.endswith("/index.html"):
                # Folder index: every page of the folder and the sub-folders.
                body.append("<ul>")
                for p in per_folder[folder][1:]:
                    body.append(f"<li><a href=\"{posixpath.basename(p)}\">{posixpath.basename(p)}</a></li>")
                for f in folders:
                    if f != folder and f.startswith(folder) and f[len(folder):].count("/") == 1:
                        body.append(f"<li><a href=\"{f[len(folder):]}\">{f}</a></li>")
                body.append("</ul>")
            # Links to other pages: the next one, two far ones (often in
            # other folders, so "../" links), the folder above.
            links = [pages[(i + 1) % n], pages[(i * 7 + 3) % n], pages[(i * 13 + 5) % n]]
            body.append("<p class=\"nav\">")
            for t in links:
                body.append(f"<a href=\"{self.rel(path, t)}\">{t}</a>")
            if folder.count("/") > 2:
                body.append("<a href=\"../\">up</a>")
            if i % 5 == 0:  # from the server root
                t = pages[(i * 3 + 1) % n]
                body.append(f"<a href=\"{t}\">root {t}</a>")
            if i % 10 == 0:  # full absolute address, with a fragment
                t = pages[(i * 11 + 2) % n]
                href = (self.base + t) if self.base else t
                body.append(f"<a href=\"{href}#top\">abs {t}</a>")
            if i % 25 == 0:  # query link
                k = 1 + (i // 25) % catalog_pages
                body.append(f"<a href=\"{self.rel(path, '/catalog/list.php')}?page={k}\">list {k}</a>")
            if i % 97 == 0:  # broken link
                self.broken += 1
                body.append(f"<a href=\"missing-{i}.html\">missing</a>")
            body.append("<a href=\"#top\">top</a> <a href=\"mailto:me@example.org\">mail</a></p>")
            img = f"pic{i % IMAGE_COUNT}.{'gif' if i % 2 else 'png'}"
            body.append(f"<p><img src=\"{self.rel(path, '/img/' + img)}\" alt=\"\"></p>")
            if i % 50 == 7:
                body.append(f"<iframe src=\"{self.rel(path, '/widgets/box.html')}\"></iframe>")
            body.append(f"<p>Page {i} of the benchmark site. " + "Lorem ipsum dolor sit amet. " * (3 + i % 7) + "</p>")
            self.page(path, f"Page {i}", "\n".join(body))

    def write(self):
        for path, data in self.files.items():
            full = os.path.join(self.out, path.lstrip("/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)

    def info(self):
        html = sum(1 for p in self.files if p.endswith(".html"))
        other = len(self.files) - html
        return (f"pages={html} other_files={other} broken_links={self.broken} "
                f"bytes={sum(len(d) for d in self.files.values())}")


def main():
    ap = argparse.ArgumentParser(description="Write the crawl benchmark site.")
    ap.add_argument("out")
    ap.add_argument("--pages", type=int, default=2000)
    ap.add_argument("--base", default="", help="http://host:port for the absolute links")
    a = ap.parse_args()
    site = Site(a.out, a.pages, a.base)
    site.build()
    site.write()
    print(site.info())


if __name__ == "__main__":
    main()
