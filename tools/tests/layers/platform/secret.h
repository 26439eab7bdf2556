// A header that web/ may not use.
