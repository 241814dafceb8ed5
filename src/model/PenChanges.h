#pragma once
// A count of the changes made to objects' pens, across the process. A bound
// kept over the pens of many objects (how far their strokes and end marks
// may reach beyond their points) holds while the objects are the same ones
// and this count has not moved. Every setter of an object's pen counts;
// code that writes an object's pen fields directly counts with NotePenChange.

#include <cstdint>

std::uint64_t PenChangeCount();
void NotePenChange();
