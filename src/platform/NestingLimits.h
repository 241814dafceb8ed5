#pragma once
// How deeply the objects of a drawing may nest inside one another, in one
// place for everything that reads, writes or makes nested objects.
//
// Groups nest at most kMaxGroupNesting deep: a group of objects that are no
// groups is 1 deep, a group holding such a group 2, and so on. Every reader
// of a drawing refuses a file whose groups nest deeper (CNestingException),
// every writer refuses to write such a drawing, and Group refuses to make
// one. The archive (undo snapshots, the clipboard, .slf and .sls files)
// reads objects nested up to kMaxArchiveNesting deep: the deepest groups,
// the layer around them and what hangs from their innermost objects (an
// attached label, an outline's edges), with room to spare. So whatever the
// program holds can be stored in an archive and read back from it.

inline constexpr int kMaxGroupNesting = 1000;
inline constexpr int kMaxArchiveNesting = kMaxGroupNesting + 16;
