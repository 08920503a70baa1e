// An XML document from outside (a bank's file), made ready for Qt's stream
// reader so that reading it takes time in proportion to its size. The reader
// compares each attribute of an element with the ones before it, and looks a
// name's namespace up through every declaration in scope: an element with
// 100,000 attributes, or thousands of declarations in scope, costs time that
// grows with the square of the file; and it keeps a record of every open
// element, so a file of a million elements one inside the other, closed or
// not, takes hundreds of bytes of memory for each byte it holds. The text is
// decoded here (by its byte-order mark, else the encoding its declaration
// names, else UTF-8) and gone through once with its markup counted; a
// document past the bounds, or with a document type declaration (a bank's
// file has none, and its entities would expand to markup not counted here),
// is refused with the reason.
#pragma once

#include <QByteArray>
#include <QString>

namespace orvalda {

struct XmlLimits {
    int attributesPerElement = 32;
    int namespacesInScope = 32;
    // Elements one inside the other, the root being the first: a bank's
    // status report nests about 8 deep.
    int depth = 64;
};

struct XmlDocument {
    QString text;     // decoded: give it to the stream reader as it is
    QString refusal;  // why it cannot be read, for the user; "" when it can
};

XmlDocument PrepareXml(const QByteArray& bytes, const XmlLimits& limits = {});

}  // namespace orvalda
