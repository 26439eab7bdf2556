#!/usr/bin/env python3
"""Counts broken local links in a mirrored copy of a site.

Every href and src attribute of every .htm/.html file below DIR is read.
Links with a scheme other than file: (http, https, mailto, data,
javascript, ...) and links that are only a fragment ("#top") are skipped.
The rest is resolved the way a browser resolves it for a page opened from
disk: relative to the file's folder, fragment and query dropped,
percent-escapes decoded; a link starting with "/" means the file-system
root. A link is broken when no file is there; a folder counts as present
only when it holds an index.html or index.htm.

Usage: check_links.py DIR [--list N]
Prints "files=F links=L broken=B" (and with --list the first N broken links).
"""

import argparse
import html.parser
import os
import re
import sys
import urllib.parse

SCHEME = re.compile(r"^([A-Za-z][A-Za-z0-9+.-]*):")


class LinkCollector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append(value)

    handle_startendtag = handle_starttag


def local_target(page_dir, link):
    """The file a local link names, or None when the link is not local."""
    link = link.strip()
    if not link or link.startswith("#"):
        return None
    m = SCHEME.match(link)
    if m:
        scheme = m.group(1).lower()
        # One letter: a Windows drive ("C:\..."), kept as a path.
        if scheme == "file":
            link = urllib.parse.urlsplit(link).path
        elif len(scheme) > 1:
            return None
    link = link.split("#", 1)[0].split("?", 1)[0]
    path = urllib.parse.unquote(link.replace("\\", "/"))
    if path.startswith("/"):
        return os.path.normpath(path)
    return os.path.normpath(os.path.join(page_dir, path))


def exists(target):
    if os.path.isfile(target):
        return True
    if os.path.isdir(target):
        return any(os.path.isfile(os.path.join(target, n)) for n in ("index.html", "index.htm"))
    return False


def check(root, list_max=0):
    files = links = broken = 0
    shown = []
    for folder, _dirs, names in os.walk(root):
        for name in names:
            if not name.lower().endswith((".html", ".htm")):
                continue
            path = os.path.join(folder, name)
            files += 1
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", errors="replace")
            collector = LinkCollector()
            try:
                collector.feed(text)
                collector.close()
            except Exception:  # a page the parser cannot read counts as read up to there
                pass
            for link in collector.links:
                target = local_target(folder, link)
                if target is None:
                    continue
                links += 1
                if not exists(target):
                    broken += 1
                    if len(shown) < list_max:
                        shown.append(f"{os.path.relpath(path, root)}: {link}")
    return files, links, broken, shown


def main():
    ap = argparse.ArgumentParser(description="Count broken local links in a mirrored copy.")
    ap.add_argument("dir")
    ap.add_argument("--list", type=int, default=0, metavar="N", help="print the first N broken links")
    a = ap.parse_args()
    if not os.path.isdir(a.dir):
        print(f"check_links.py: no folder {a.dir}", file=sys.stderr)
        return 2
    files, links, broken, shown = check(a.dir, a.list)
    for line in shown:
        print("  broken: " + line)
    print(f"files={files} links={links} broken={broken}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
