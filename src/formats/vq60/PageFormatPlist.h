#pragma once
// The page format of a .vq60 drawing: a property list in the print-ticket
// form of the printing system of Tovrine (the drafting program whose format
// .vq60 is). A ticket item for key K is
// <key>K</key> followed by a dict whose item array holds one dict with K and
// its value element. The writer fills a template (resource "XML" 341) from
// the printer settings; the reader takes the paper name, the scale and the
// orientation back out.

#include "platform/CString.h"

#include <string_view>

class XmlNode;

// The value element of the ticket item for key in dict, or null.
XmlNode* PlistFindKeyValue(const XmlNode* dict, std::string_view key);
// True and the value when the ticket item exists and its value element is an
// "integer" (read as atoi reads), a "real" (as strtod) or a "string";
// otherwise false with the output untouched.
bool PlistGetInteger(const XmlNode* dict, std::string_view key, int& value);
bool PlistGetReal(const XmlNode* dict, std::string_view key, double& value);
bool PlistGetString(const XmlNode* dict, std::string_view key, CString& value);

// The paper names the writer uses for a paper-size code: the PPD name and
// the Tioga name ("Letter" and "letter" for a code not in the table).
struct PaperNames {
    const char* ppd;
    const char* tioga;
};
PaperNames PaperNamesForCode(int paperSize);
// The paper-size code of a paper name, compared in lower case: 1 when the
// name matches none.
int PaperCodeFromName(const CString& name);

// What the writer puts in: orientation (2 landscape, anything else
// portrait), paper-size code, scale in percent and the printable page size
// in points, at the printer's scale and at 100 percent.
struct PageFormatSettings {
    int orientation = 1;
    int paperSize = 1;
    int scale = 100;
    int width = 558;
    int height = 805;
    int width100 = 558;
    int height100 = 805;
};

// The template, CR LF line ends and all; empty when the resource is missing.
CString LoadPageFormatTemplate();
// The page-format section text made from the template. A template that
// does not parse is returned with its CR LF pairs made single CRs.
CString MakePageFormatText(const CString& templateText, const PageFormatSettings& settings);

// What the reader takes back: the paper name (empty when none is given), the
// scale in percent rounded to the nearest whole percent (100 when absent)
// and the orientation (-1 when absent).
struct PageFormatValues {
    CString paperName;
    int scale = 100;
    int orientation = -1;
};
// False when the text does not parse or lacks the plist's dict; the values
// then keep their defaults. The last few texts read from the defaults are
// kept with their answers (drawings saved alike carry the same text).
bool ReadPageFormatText(const char* text, PageFormatValues& values);
// The same for text held elsewhere (it ends at its first NUL, as the C
// string does); a text met before is not copied.
bool ReadPageFormatText(std::string_view text, PageFormatValues& values);
