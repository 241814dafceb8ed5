#pragma once
// Every class that archives can store, in one order fixed for the run of the
// program: what two ends of an archive declare when they agree on classes
// beforehand (CArchive::DeclareClasses).

#include <vector>

struct CRuntimeClass;

// Ordered by name; read once the program and its libraries have loaded.
const std::vector<const CRuntimeClass*>& SerializableClasses();
