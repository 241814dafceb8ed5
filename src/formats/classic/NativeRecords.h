#pragma once
// The object records of .s55 drawings: a 16-bit length, then the record,
// whose first 42 bytes are the head every kind shares (its flags word at
// 36), then the blocks that may follow (a dimension's label, the
// information strings, the properties, a text's body).
//
// Each kind of object is one row in each of two tables: the writer row
// names the object's class and the function that writes its records, the
// reader row names a record kind and the function that makes the object
// again. A kind that joins the program adds its two rows here and its two
// functions, nothing else.

#include "formats/classic/ClassicBytes.h"
#include "formats/classic/ClassicRecordReader.h"

#include <cstdint>
#include <string>

class ClassicWriteContext;
class CVQShape;

// ---- writing

// The records of one object through its kind's writer row; answers the
// number of records written. A class without a row cannot be written: it
// raises NativeKindUnknown, so that no drawing is saved without it.
int ExportNativeRecords(const CVQShape& shape, ClassicWriteContext& context);

class NativeKindUnknown : public UnwritableContent {
public:
    explicit NativeKindUnknown(const std::string& className)
        : UnwritableContent("no .s55 record for " + className, className + " objects"), m_className(className)
    {
    }
    std::string m_className;
};

// ---- reading

// The .s55 reader table's row of a record kind; null for kinds this program
// does not read (their records are passed over).
const ClassicReaderRow* FindNativeReader(std::uint16_t kind);
