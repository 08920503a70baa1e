// Documents from outside made ready for the stream reader: decoded as the
// reader would decode them, and refused when their markup is past the bounds
// that keep the reader's time and memory in proportion to the size, or when
// they declare a document type. Markup hidden in comments, sections and values is not
// counted; well-formed documents at the bounds read whole.
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "platform/bounded_xml.h"

namespace orvalda {
namespace {

// Builds one self-closing element whose attribute names end in a running number, so they stay
// distinct; XML forbids the same attribute twice on one element. A count of 2 gives "<x a0='v'
// a1='v'/>". With the prefix "xmlns:p" the same loop writes namespace declarations instead of
// plain attributes.
QByteArray elementAmbAtributs(int quants, const QByteArray& prefix = "a") {
    QByteArray b = "<x";
    for (int i = 0; i < quants; ++i) b += " " + prefix + QByteArray::number(i) + "='v'";
    return b + "/>";
}

// `nivells` elements one inside the other, each declaring one namespace,
// with `dins` in the innermost.
QByteArray espaisNiuats(int nivells, const QByteArray& dins = {}) {
    QByteArray b;
    // Each level declares a prefix of its own, so the number of namespaces in scope at the
    // innermost point equals the depth; two levels open as <e xmlns:p0="urn:0"><e
    // xmlns:p1="urn:1">.
    for (int i = 0; i < nivells; ++i) b += "<e xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\">";
    b += dins;
    for (int i = 0; i < nivells; ++i) b += "</e>";
    return b;
}

// `nivells` elements one inside the other, with `dins` in the innermost; left
// open when `tancats` is false.
QByteArray elementsNiuats(int nivells, const QByteArray& dins = {}, bool tancats = true) {
    // What is passed in `dins` may add a level: 63 levels around "<f a='1'/>" make a document 64
    // deep.
    QByteArray b = QByteArray("<e>").repeated(nivells) + dins;
    return tancats ? b + QByteArray("</e>").repeated(nivells) : b;
}

// Every element name the stream reader meets in the prepared text, or its error.
QString elements(const XmlDocument& document) {
    QXmlStreamReader xml(document.text);
    QStringList noms;
    // The stream reader's atEnd() is also true once an error is raised, so a malformed document
    // ends the loop too; hasError() below tells the two endings apart.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) noms << xml.name().toString();
    // On an error the names gathered so far are dropped, and the "error: " prefix is what the
    // first test looks for.
    return xml.hasError() ? QStringLiteral("error: ") + xml.errorString() : noms.join(QLatin1Char(','));
}

// These cases sit on the bounds or would pass them if the count were wrong. Two runs of 30 nested
// namespaces and a last element with two declare 62 in all, but never more than 30 at once.
// Likewise <d> around 63 levels is 64 deep, twice over, without the depths adding up.
TEST(BoundedXml, MarkupWithinTheBoundsReadsWhole) {
    const struct {
        const char* nom;
        QByteArray bytes;
        const char* elements;
    } casos[] = {
        {"32 attributes", "<d>" + elementAmbAtributs(32) + "</d>", "d,x"},
        {"32 namespaces in scope", espaisNiuats(32), ""},
        {"declarations released as elements close",
         "<d>" + espaisNiuats(30) + espaisNiuats(30) + "<e xmlns='urn:a' xmlns:q='urn:b'/></d>", ""},
        {"markup inside comments, sections, instructions and values is not counted",
         "<?xml version='1.0'?><!-- <x " + elementAmbAtributs(100) + " <!DOCTYPE d> --><?pi <x a='1' b='2'?>"
         "<d a='&lt;x b=\"1\"/>' b=\"/>\"><![CDATA[" + elementAmbAtributs(100) + "<!DOCTYPE]]>" "</d>",
         "d"},
        {"spaces around the equals sign, tabs and line ends", "<d\n\ta\t=\r\n'1'  b = \"2\"\n/>", "d"},
        {"64 levels, the last closed at once", elementsNiuats(63, "<f a='1'/>"), ""},
        {"levels released as elements close", "<d>" + elementsNiuats(63) + elementsNiuats(63) + "</d>", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        const XmlDocument document = PrepareXml(c.bytes);
        EXPECT_TRUE(document.refusal.isEmpty()) << document.refusal.toStdString();
        // An empty `elements` means the names are not compared, only that the reader gets through
        // the prepared text without an error.
        if (*c.elements) EXPECT_EQ(elements(document), QString::fromUtf8(c.elements));
        else EXPECT_FALSE(elements(document).startsWith(QStringLiteral("error")));
    }
}

TEST(BoundedXml, MarkupPastTheBoundsIsRefusedWithItsLine) {
    const struct {
        const char* nom;
        QByteArray bytes;
        const char* refus;
    } casos[] = {
        {"33 attributes", "<d>\n\n" + elementAmbAtributs(33) + "</d>", "L'element de la línia 3 té més de 32 atributs."},
        {"100,000 attributes", "<d>" + elementAmbAtributs(100000) + "</d>",
         "L'element de la línia 1 té més de 32 atributs."},
        {"33 namespaces declared on one element", "<d>\n" + elementAmbAtributs(33, "xmlns:p") + "</d>",
         "L'element de la línia 2 té més de 32 atributs."},
        {"33 namespaces in scope", espaisNiuats(33),
         "A la línia 1 hi ha més de 32 espais de noms declarats alhora."},
        {"a default namespace on top of 32", espaisNiuats(32, "\n<f xmlns='urn:x'/>"),
         "A la línia 2 hi ha més de 32 espais de noms declarats alhora."},
        {"65 levels", elementsNiuats(64, "\n<f>x</f>"),
         "L'element de la línia 2 és a més de 64 nivells de profunditat."},
        {"65 levels, the last closed at once", elementsNiuats(64, "<f/>"),
         "L'element de la línia 1 és a més de 64 nivells de profunditat."},
        {"a million levels never closed", elementsNiuats(1000000, {}, false),
         "L'element de la línia 1 és a més de 64 nivells de profunditat."},
        {"a document type", "<?xml version='1.0'?>\n<!DOCTYPE d [<!ENTITY e '<x a=\"1\"/>'>]><d>&e;</d>",
         "El fitxer declara un tipus de document (DOCTYPE, línia 2): un fitxer del banc no en porta."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        const XmlDocument document = PrepareXml(c.bytes);
        // The whole message is compared, line number included, so a change of wording in
        // PrepareXml has to be made here as well.
        EXPECT_EQ(document.refusal, QString::fromUtf8(c.refus));
        // A refused document carries no text, so a caller has nothing partial to hand to the
        // reader.
        EXPECT_TRUE(document.text.isEmpty());
    }
}

// The cases cover a byte order mark, a declared encoding, and neither, which is read as UTF-8. The
// mark is not part of the decoded text, while the XML declaration stays in it. Byte 80 tells
// Windows-1252, where it is the euro sign, from Latin-1, where it is a control character; byte FA
// is ú in Latin-1 but never valid in UTF-8.
TEST(BoundedXml, TheTextIsDecodedAsTheReaderWouldAndUnreadableBytesAreRefused) {
    const QString text = QStringLiteral("<d>Núria Àlvarez, 12,30 €</d>");
    // WriteBom puts the mark ahead of the encoder's first output only, so a further case encoded
    // with this same object would come without one.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder latin1(QStringConverter::Latin1);
    const struct {
        const char* nom;
        QByteArray bytes;
        const char* text;    // the decoded text ("" when refused)
        const char* refus;
    } casos[] = {
        {"UTF-8 without a declaration", text.toUtf8(), "<d>Núria Àlvarez, 12,30 €</d>", ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8(), "<d>Núria Àlvarez, 12,30 €</d>", ""},
        {"UTF-16 with its mark", utf16.encode(text), "<d>Núria Àlvarez, 12,30 €</d>", ""},
        {"declared Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><d>" + QByteArray(latin1.encode(u"Núria")) + "</d>",
         "<?xml version='1.0' encoding='ISO-8859-1'?><d>Núria</d>", ""},
        {"declared Windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><d>\x80</d>",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><d>€</d>", ""},
        {"an encoding no one knows", "<?xml version='1.0' encoding='x-orvalda'?><d/>", "",
         "El fitxer declara la codificació x-orvalda, que no es pot llegir."},
        {"bytes that are not UTF-8", "<d>N\xFAria</d>", "",
         "El fitxer té bytes que no són text de la seva codificació (UTF-8)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nom);
        const XmlDocument document = PrepareXml(c.bytes);
        // Both fields are checked in each case, so a decoded text must come with no refusal and a
        // refusal with no text. QString compares null and empty as equal, so either passes for "".
        EXPECT_EQ(document.text, QString::fromUtf8(c.text));
        EXPECT_EQ(document.refusal, QString::fromUtf8(c.refus));
    }
}

}  // namespace
}  // namespace orvalda
