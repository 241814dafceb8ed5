#pragma once
// Transforms that cannot keep a shape's kind (a rotated rectangle mapped
// onto a rectangle, a group's member) replace it by another shape. Until
// the caller commits them, the replacements wait here, process-wide: which
// shape now stands for which in its layer, and the old shapes replaced
// inside groups, to be freed. Committing points the links at the new
// shapes and frees the old ones.

class CLinkVertexList;
class CVQShape;

// The replacement stands in the old shape's place in its layer; links that
// name the old shape will name it. A second record for the same old shape
// replaces the first.
void RecordShapeReplacement(const CVQShape* old, CVQShape* replacement);
// A shape replaced inside a group: freed, with its links, on commit. Owned
// from here on.
void RecordReplacedShape(CVQShape* old);
// The number of replacements and of shapes waiting to be freed.
int PendingShapeReplacements();
int PendingReplacedShapes();
// Every link naming an old shape names its replacement; then every waiting
// shape loses its links and is destroyed. Both lists are empty afterwards.
void CommitShapeReplacements(CLinkVertexList& links);
