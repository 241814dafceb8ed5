#pragma once
// The framework's exception kinds as C++ exceptions. Readers and writers catch
// them at their outer edge and turn them into the user's message.

#include <stdexcept>
#include <string>

class CException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A malformed or truncated archive, with the framework's cause codes.
class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };
    explicit CArchiveException(Cause cause, const std::string& what = {})
        : CException(what.empty() ? causeName(cause) : what), m_cause(cause) {}
    Cause m_cause;
    // With badClass: the name of a class the program does not know, when the
    // archive names one (an object kind a later version writes); empty when
    // the name is no class name at all.
    std::string m_unknownClass;

    static const char* causeName(Cause cause);
};

// Objects nested deeper than the program takes (platform/NestingLimits.h):
// an archive error, so that every handler of those takes it, and a refusal
// of its own, so that a message can name the cause. The readers of the
// other formats raise it too.
class CNestingException : public CArchiveException {
public:
    CNestingException() : CArchiveException(genericException, "objects nested too deeply") {}
};

// A file that cannot be opened, read or written.
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        accessDenied = 5,
        endOfFile = 14,
    };
    CFileException(Cause cause, const std::string& path)
        : CException("file error on " + path), m_cause(cause), m_path(path) {}
    Cause m_cause;
    std::string m_path;
};

// An index or argument out of range (the framework's invalid-argument exception).
class CInvalidArgException : public CException {
public:
    CInvalidArgException() : CException("invalid argument") {}
    using CException::CException;
};

// Raised to abandon an operation the user has already been told about.
class CUserException : public CException {
public:
    CUserException() : CException("user exception") {}
};

class CMemoryException : public CException {
public:
    CMemoryException() : CException("out of memory") {}
};

inline const char* CArchiveException::causeName(Cause cause)
{
    switch (cause) {
    case none: return "no error";
    case genericException: return "archive error";
    case readOnly: return "archive is read-only";
    case endOfFile: return "unexpected end of archive";
    case writeOnly: return "archive is write-only";
    case badIndex: return "bad object index in archive";
    case badClass: return "bad class in archive";
    case badSchema: return "bad schema in archive";
    }
    return "archive error";
}

// A drawing holds something the chosen format cannot carry (an object kind
// without a record, a record or a count past the format's limits). m_kind
// says what, for the message; where the string tables have the words,
// m_kindText is their string id and the message takes them from there.
class UnwritableContent : public std::runtime_error {
public:
    UnwritableContent(const std::string& what, const std::string& kind) : std::runtime_error(what), m_kind(kind) {}
    UnwritableContent(const std::string& what, unsigned kindText)
        : std::runtime_error(what), m_kind(what), m_kindText(kindText)
    {
    }
    std::string m_kind;
    unsigned m_kindText = 0;
};
