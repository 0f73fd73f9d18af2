/*
 * Tests an in-memory store of named sections holding ordered text key/value pairs. The store is
 * filled by parsing INI-like text or bytes, by direct setters, or through operator[] handles, and
 * it is written back with sections sorted by name and keys kept in insertion order. A duplicate
 * key during parsing is resolved by the key-collision mode given at construction. A "current
 * section" cursor set by beginSection drives setValue, getValue, existKey, removeKey and
 * renameKey, and several operations clear that cursor. Each slot builds its own instances, and
 * each data-driven slot pairs a _data table with a fetch-and-compare body.
 */
#include <QMemorySectionSetting.h>
#include <QMemorySetting.h>

#include <QtTest>

#include <functional>
#include <stdexcept>

// Registering the enum lets parse_data declare a column of this type and lets parse fetch it with
// QFETCH.
Q_DECLARE_METATYPE(QMemorySetting::KEY_COLLISION_MODE)

class tst_QMemorySetting : public QObject
{
    Q_OBJECT

private slots:
    // Checks the exact serialised bytes and how an emptied current section is handled.
    void textFormBytes()
    {
        QMemorySetting s(QMemorySetting::COLLISION_REPLACE);
        s.setSectionValue("Record", "Name", 5);
        s.setSectionValue("Record", "Remark", "a[1]");
        s.beginSection("LocalData");
        s.setValue("x", 1);
        // Removing the only key leaves Record intact and LocalData empty, but LocalData is not
        // dropped yet because it is the current section.
        s.removeKey("x");
        QVERIFY(s.existSection("LocalData")); // stays empty until endSection
        QCOMPARE(s.toByteArray(), QByteArray("\x5b\x4c\x6f\x63\x61\x6c\x44\x61\x74\x61\x5d\x0a\x0a"
                                             "\x5b\x52\x65\x63\x6f\x72\x64\x5d\x0a"
                                             "\x4e\x61\x6d\x65\x3d\x35\x0a"
                                             "\x52\x65\x6d\x61\x72\x6b\x3d\x61\x5c\x5b\x31\x5c\x5d\x0a\x0a"));
        s.endSection();
        // Once it is no longer current, the empty section is discarded.
        QVERIFY(!s.existSection("LocalData"));

        // A default-constructed setting with no sections serialises to an empty string.
        QCOMPARE(QMemorySetting().toString(), QString());
    }

    // Checks that UTF-8 input survives a parse-and-write cycle byte for byte.
    void chineseBytes()
    {
        // 记录 = e8 ae b0 e5 bd 95, 备注 = e5 a4 87 e6 b3 a8, 测试 = e6 b5 8b e8 af 95
        const QByteArray bytes("[Record]\n"
                               "\xe8\xae\xb0\xe5\xbd\x95=\xe6\xb5\x8b\xe8\xaf\x95\n"
                               "\xe5\xa4\x87\xe6\xb3\xa8=\\[\xe6\xb5\x8b\\]\n\n");
        QMemorySetting s(bytes, QMemorySetting::COLLISION_REPLACE);
        // Keys come back in file order, not sorted, because only sections are ordered by name.
        QCOMPARE(s.allKeys("Record"), QStringList({QStringLiteral("记录"), QStringLiteral("备注")}));
        QCOMPARE(s.getSectionValue("Record", QStringLiteral("记录")).toString(), QStringLiteral("测试"));
        // The backslash-escaped brackets in the raw value are unescaped on read.
        QCOMPARE(s.getSectionValue("Record", QStringLiteral("备注")).toString(), QStringLiteral("[测]"));
        // The output must match the input exactly, so the writer escapes the brackets again in the
        // same form.
        QCOMPARE(s.toByteArray(), bytes);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QMemorySetting::KEY_COLLISION_MODE>("mode");
        QTest::addColumn<QString>("expected");
        // This is a short alias for the mode most rows use.
        const auto R = QMemorySetting::COLLISION_REPLACE;

        // A key is kept only after a header has opened a section; the line above the first header
        // has nowhere to go.
        QTest::newRow("key before first header dropped") << "a=1\n[S]\nb=2" << R << "[S]\nb=2\n\n";
        // CR before LF is dropped, and blanks are trimmed at both ends of the header, key and
        // value, while the blank inside "v 1" stays.
        QTest::newRow("crlf and blanks around key and value") << "  [S] \r\n  k  =\t v 1 \r\n" << R << "[S]\nk=v 1\n\n";
        // A '#' marks a comment even after leading blanks.
        QTest::newRow("hash comment skipped") << "[S]\n#k=1\n  # x=2\nk=3" << R << "[S]\nk=3\n\n";
        // ';' has no comment meaning, so the line is an ordinary key named ";k".
        QTest::newRow("semicolon line is a key") << "[S]\n;k=1" << R << "[S]\n;k=1\n\n";
        QTest::newRow("duplicate key replace") << "[S]\nk=1\nk=2" << R << "[S]\nk=2\n\n";
        QTest::newRow("duplicate key keep") << "[S]\nk=1\nk=2" << QMemorySetting::COLLISION_KEEP << "[S]\nk=1\n\n";
        // APPEND joins the values with a line feed, which is written back as a backslash-n escape.
        QTest::newRow("duplicate key append")
            << "[S]\nk=1\nk=2\nk=3" << QMemorySetting::COLLISION_APPEND << "[S]\nk=1\\n2\\n3\n\n";
        // A mode value outside the enum acts like KEEP: the first value wins.
        QTest::newRow("unknown mode keeps first")
            << "[S]\nk=1\nk=2" << QMemorySetting::KEY_COLLISION_MODE(7) << "[S]\nk=1\n\n";
        // Reopening S merges into the existing section, and the replaced key a keeps its original
        // place ahead of b.
        QTest::newRow("repeated header continues section")
            << "[S]\na=1\n[T]\nx=0\n[S]\nb=2\na=3" << R << "[S]\na=3\nb=2\n\n[T]\nx=0\n\n";
        // An unescaped [w1] anywhere in a line counts as a header, so the key line k is lost, S is
        // left empty but still written, and m lands in w1.
        QTest::newRow("unescaped bracket word in value is a header")
            << "[S]\nk=a[w1]b\nm=2" << R << "[S]\n\n[w1]\nm=2\n\n";
        // The escaped brackets hide the header, so the line is read as key k.
        QTest::newRow("escaped brackets read as a key line") << "[S]\nk=a\\[w1\\]b" << R << "[S]\nk=a\\[w1\\]b\n\n";
        // "[a b]" is not taken as a header because of the blank, and the line has no '=', so it is
        // skipped.
        QTest::newRow("blank inside brackets without equals skipped") << "[S]\n[a b]\nk=1" << R << "[S]\nk=1\n\n";
        // Neither "[]" nor "[ x]" qualifies as a header, and since both lines contain '=' they
        // become keys.
        QTest::newRow("empty brackets with equals is a key") << "[S]\n[]=1\n[ x]=2" << R << "[S]\n[]=1\n[ x]=2\n\n";
        QTest::newRow("line without equals skipped") << "[S]\njunk\nk=1" << R << "[S]\nk=1\n\n";
        QTest::newRow("empty key kept") << "[S]\n=v" << R << "[S]\n=v\n\n";
        // The line splits at the first '=', so later '=' signs stay in the value; the trailing
        // blank is trimmed.
        QTest::newRow("value keeps later equals") << "[S]\nk = a=b " << R << "[S]\nk=a=b\n\n";
        // Sections are ordered by plain string comparison, so Card10 sorts before Card2, and the
        // keyless LocalData is still written.
        QTest::newRow("sections in name order")
            << "[Record]\na=1\n[Card10]\nb=1\n[LocalData]\n[Card2]\nc=1\n[Card1]\nd=1" << R
            << "[Card1]\nd=1\n\n[Card10]\nb=1\n\n[Card2]\nc=1\n\n[LocalData]\n\n[Record]\na=1\n\n";
        // The header is found mid-line and the text around it is ignored; '%' and '-' are accepted
        // in a section name.
        QTest::newRow("percent and hyphen in header, rest of line ignored")
            << "x [Freq%1-a] tail\nk=1" << R << "[Freq%1-a]\nk=1\n\n";
        // Only the first header on a line counts; B is never opened.
        QTest::newRow("first of two headers on a line") << "[A][B]\nk=1" << R << "[A]\nk=1\n\n";
        // A non-ASCII name is not recognised as a header, and the line has no '=', so it is
        // skipped and the next key stays in S.
        QTest::newRow("chinese section name is no header") << "[S]\n[记录]\n记录=值" << R << "[S]\n记录=值\n\n";
        // Trimming removes only the usual blanks; U+3000 at the end of the value survives.
        QTest::newRow("ideographic space is not trimmed") << "[S]\nk=值\u3000" << R << "[S]\nk=值\u3000\n\n";
        // The backslash-n is stored as a line feed and written back as the same escape.
        QTest::newRow("escaped newline becomes a line feed") << "[S]\nk=a\\nb" << R << "[S]\nk=a\\nb\n\n";
        // A backslash not followed by n or a bracket is kept as it is.
        QTest::newRow("backslash kept") << "[S]\nk=c:\\dir" << R << "[S]\nk=c:\\dir\n\n";
        // Text that is only blanks yields no sections, and so empty output.
        QTest::newRow("blank text") << " \r\n\t\n " << R << "";
        QTest::newRow("no header at all") << "a=1\nb=2" << R << "";
    }

    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QMemorySetting::KEY_COLLISION_MODE, mode);
        QFETCH(QString, expected);
        // Parsing happens in the constructor, under the given collision mode.
        QMemorySetting s(input, mode);
        QCOMPARE(s.toString(), expected);
    }

    void parseDetails()
    {
        QMemorySetting s(QStringLiteral("[S]\nk=a\\nb\\[x\\]"), QMemorySetting::COLLISION_REPLACE);
        // Both escape kinds are decoded in one value: backslash-n becomes LF and backslash-bracket
        // becomes a bracket.
        QCOMPARE(s.getSectionValue("S", "k").toString(), QStringLiteral("a\nb[x]"));
        // Parsed values are held as strings, whatever they look like.
        QCOMPARE(s.getSectionValue("S", "k").type(), QVariant::String);

        QMemorySetting append(QStringLiteral("[S]\nk=1\nk=2"), QMemorySetting::COLLISION_APPEND);
        // With APPEND, the stored value holds a real line feed between the pieces.
        QCOMPARE(append.getSectionValue("S", "k").toString(), QStringLiteral("1\n2"));

        // Parsing replaces everything and leaves no current section.
        s.beginSection("Old");
        s.setValue("a", 1);
        // Old is discarded, and the current section set just before is cleared along with it.
        s.parseBufferContent(QStringLiteral("[New]\nb=2"));
        QCOMPARE(s.allSections(), QStringList{"New"});
        s.setValue("c", 3);
        // With no current section, setValue does nothing.
        QVERIFY(!s.existSectionKey("New", "c"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "12345"
                               << "12345";
        QTest::newRow("brackets") << "a[b]c]"
                                  << "a[b]c]";
        QTest::newRow("bracketed word") << "[Record]"
                                        << "[Record]";
        QTest::newRow("line feeds") << "one\ntwo\n\nthree"
                                    << "one\ntwo\n\nthree";
        QTest::newRow("chinese") << "采集记录（一）"
                                 << "采集记录（一）";
        // A literal backslash-n in a value is written unchanged, so on reading it back it decodes
        // to a line feed and does not survive.
        QTest::newRow("backslash n turns into line feed") << "a\\nb"
                                                          << "a\nb";
        // The writer keeps the blanks, but the reader trims them.
        QTest::newRow("blanks at the ends are trimmed") << "  x  "
                                                        << "x";
        QTest::newRow("empty") << ""
                               << "";
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, readBack);
        // This test goes through the default constructor, unlike the parse tests.
        QMemorySetting s;
        s.setSectionValue("Card0", "UploadNum", 3);
        s.setSectionValue(QStringLiteral("Record"), QStringLiteral("备注"), value);
        s.setSectionValue("Record", "Name", 7u);
        // Reparsing the written bytes must give the same sections, the same key order and the
        // expected values.
        QMemorySetting r(s.toByteArray(), QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(r.allSections(), s.allSections());
        QCOMPARE(r.allKeys("Record"), s.allKeys("Record"));
        QCOMPARE(r.getSectionValue("Record", QStringLiteral("备注")).toString(), readBack);
        // A number set as unsigned is stored as text and converts back.
        QCOMPARE(r.getSectionValue("Record", "Name").toUInt(), 7u);
        // On reading back, the number is just a string.
        QCOMPARE(r.getSectionValue("Card0", "UploadNum").toString(), QStringLiteral("3"));
    }

    void keyWithBracketsDoesNotSurvive()
    {
        QMemorySetting s;
        s.setSectionValue("S", "k[x]", 1);
        // Keys are written without escaping, so the brackets appear raw.
        QCOMPARE(s.toString(), QStringLiteral("[S]\nk[x]=1\n\n"));
        QMemorySetting r(s.toString(), QMemorySetting::COLLISION_REPLACE);
        // On reading, "[x]" inside the key line is taken as a header: section x appears, and S is
        // left without keys.
        QCOMPARE(r.allSections(), QStringList({"S", "x"}));
        QVERIFY(r.allKeys("S").isEmpty());
    }

    void keyWithPercentWrittenAsIs()
    {
        QMemorySetting s;
        s.setSectionValue("S", "k%1", "v%2");
        // '%' is not treated as an argument marker in either the key or the value.
        QCOMPARE(s.toString(), QStringLiteral("[S]\nk%1=v%2\n\n"));
    }

    void byteForms()
    {
        // The 13 bytes are the 12 visible characters plus the terminating NUL, so the buffer
        // carries an embedded NUL after "k=1".
        const QByteArray withNul("[S]\nk=1\0\nj=2", 13);
        QMemorySetting a(withNul, QMemorySetting::COLLISION_REPLACE);
        // The text after the embedded NUL is not read, so j is missing.
        QCOMPARE(a.allKeys("S"), QStringList{"k"});

        QMemorySetting b(withNul.constData(), withNul.size(), QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(b.allKeys("S"), QStringList{"k"});

        // A length of -1 means the data is read up to its terminating NUL, so both keys are
        // present.
        QMemorySetting c("[S]\nk=1\nj=2", -1, QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(c.allKeys("S"), QStringList({"k", "j"}));

        // Seven bytes cover exactly "[S]\nk=1", which cuts off the j line.
        QMemorySetting d("[S]\nk=1\nj=2", 7, QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(d.toString(), QStringLiteral("[S]\nk=1\n\n"));

        // A null pointer with a nonzero length gives an empty setting.
        QMemorySetting e(nullptr, 5, QMemorySetting::COLLISION_REPLACE);
        QVERIFY(e.allSections().isEmpty());
    }

    void valuesStoredAsText()
    {
        QMemorySetting s;
        s.setSectionValue("S", "int", 0);
        s.setSectionValue("S", "bool", true);
        // The largest 64-bit unsigned value is stored as text without loss and converts back
        // exactly.
        s.setSectionValue("S", "u64", Q_UINT64_C(18446744073709551615));
        s.setSectionValue("S", "neg", -12);
        QCOMPARE(s.toString(), QStringLiteral("[S]\nint=0\nbool=true\nu64=18446744073709551615\nneg=-12\n\n"));
        QCOMPARE(s.getSectionValue("S", "u64").toULongLong(), Q_UINT64_C(18446744073709551615));
        // The third argument is returned when the key is missing, and also when the whole section
        // is missing.
        QCOMPARE(s.getSectionValue("S", "missing", 42).toInt(), 42);
        QCOMPARE(s.getSectionValue("Nope", "int", "d").toString(), QStringLiteral("d"));
        s.setSectionValue("S", "int", 9);
        QCOMPARE(s.allKeys("S").first(), QStringLiteral("int")); // replaced in place
        QCOMPARE(s.getSectionValue("S", "int").toInt(), 9);
    }

    void copyAndAssign()
    {
        QObject parent;
        // The source has a QObject parent and the APPEND mode, which lets the test see which of
        // these a copy takes.
        QMemorySetting src(QMemorySetting::COLLISION_APPEND, &parent);
        src.parseBufferContent(QStringLiteral("[B]\nk=1\n[A]\nx=2\ny=3"));

        QMemorySetting copy(src);
        // The copy constructor copies content only: the copy has no parent and is reset to
        // REPLACE.
        QVERIFY(!copy.parent());
        QCOMPARE(copy.keyCollisionMode(), QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(copy.toString(), src.toString());
        // Because the copy parses under REPLACE, the duplicate k ends as 2; the source is left
        // untouched.
        copy.parseBufferContent(QStringLiteral("[S]\nk=1\nk=2"));
        QCOMPARE(copy.getSectionValue("S", "k").toString(), QStringLiteral("2"));
        QCOMPARE(src.getSectionValue("A", "y").toString(), QStringLiteral("3"));

        QMemorySetting copy2(src);
        // The copy is deep: changing or adding in copy2 leaves src unchanged.
        copy2.setSectionValue("A", "x", "changed");
        copy2.setSectionValue("C", "n", 1);
        QCOMPARE(src.getSectionValue("A", "x").toString(), QStringLiteral("2"));
        QVERIFY(!src.existSection("C"));

        QObject other;
        QMemorySetting target(QMemorySetting::COLLISION_KEEP, &other);
        target.setSectionValue("Z", "z", 1);
        target.beginSection("Z");
        // Assignment replaces the content but keeps the target's own parent and mode, and it drops
        // the current section Z along with Z itself.
        target = src;
        QCOMPARE(target.parent(), &other);
        QCOMPARE(target.keyCollisionMode(), QMemorySetting::COLLISION_KEEP);
        QCOMPARE(target.toString(), src.toString());
        target.setValue("z", 5); // the current section went with the old content
        QVERIFY(!target.existSection("Z"));
        const QMemorySetting& alias = target;
        // Assigning an object to itself leaves its content intact.
        target = alias;
        QCOMPARE(target.toString(), src.toString());
    }

    void renameSection()
    {
        QMemorySetting s(QStringLiteral("[A]\na=1\n[C]\nc=3"), QMemorySetting::COLLISION_REPLACE);
        const QString before = s.toString();
        // Renaming onto an existing section fails, as does renaming a missing one, and neither
        // changes anything.
        QVERIFY(!s.renameSection("A", "C"));
        QVERIFY(!s.renameSection("Missing", "X"));
        QCOMPARE(s.toString(), before);

        s.beginSection("A");
        // Renaming the current section clears the cursor, and the renamed section moves to its
        // sorted place.
        QVERIFY(s.renameSection("A", "D"));
        QCOMPARE(s.toString(), QStringLiteral("[C]\nc=3\n\n[D]\na=1\n\n"));
        s.setValue("after", 1); // no current section any more
        QVERIFY(!s.existSectionKey("D", "after"));
        QVERIFY(s.renameSection("D", "B"));
        // Renaming to B moves the section ahead of C again.
        QCOMPARE(s.toString(), QStringLiteral("[B]\na=1\n\n[C]\nc=3\n\n"));
    }

    void renameKey_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new name keeps position") << "b"
                                                 << "x" << true << "[S]\na=1\nx=2\nc=3\n\n";
        // Renaming c onto the existing a gives a the value of c at a's position and removes c.
        QTest::newRow("onto existing merges into it") << "c"
                                                      << "a" << true << "[S]\na=3\nb=2\n\n";
        // Renaming a onto the later c keeps c's position and gives it a's value.
        QTest::newRow("onto existing later key") << "a"
                                                 << "c" << true << "[S]\nb=2\nc=1\n\n";
        // Renaming a key to itself counts as success and changes nothing.
        QTest::newRow("onto itself keeps the key") << "b"
                                                   << "b" << true << "[S]\na=1\nb=2\nc=3\n\n";
        QTest::newRow("missing key") << "z"
                                     << "y" << false << "[S]\na=1\nb=2\nc=3\n\n";
    }

    void renameKey()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, result);
        QFETCH(QString, expected);
        const QString text = QStringLiteral("[S]\na=1\nb=2\nc=3");

        // The named path and the current-section path must return the same result and leave the
        // same text.
        QMemorySetting named(text, QMemorySetting::COLLISION_REPLACE);
        QCOMPARE(named.renameSectionKey("S", from, to), result);
        QCOMPARE(named.toString(), expected);

        QMemorySetting current(text, QMemorySetting::COLLISION_REPLACE);
        current.beginSection("S");
        QCOMPARE(current.renameKey(from, to), result);
        current.endSection();
        QCOMPARE(current.toString(), expected);
    }

    void renameKeyWithoutSection()
    {
        QMemorySetting s(QStringLiteral("[S]\na=1"), QMemorySetting::COLLISION_REPLACE);
        // A missing section makes the rename fail without creating that section.
        QVERIFY(!s.renameSectionKey("T", "a", "b"));
        // With no current section, renameKey fails even though key a exists in S.
        QVERIFY(!s.renameKey("a", "b"));
        QVERIFY(!s.existSection("T"));
    }

    void removeSectionKeyAndSection()
    {
        QMemorySetting s(QStringLiteral("[A]\na=1\n[B]\nb=2\nb2=3\n[C]\nc=4"), QMemorySetting::COLLISION_REPLACE);
        QVERIFY(!s.removeSectionKey("B", "zz"));
        QVERIFY(!s.removeSectionKey("Q", "b"));
        // Removing one of two keys keeps the section.
        QVERIFY(s.removeSectionKey("B", "b"));
        QVERIFY(s.existSection("B"));
        s.beginSection("B");
        // Removing the last key through removeSectionKey drops the section even while it is
        // current, unlike removeKey, which keeps an empty current section.
        QVERIFY(s.removeSectionKey("B", "b2"));
        QVERIFY(!s.existSection("B"));
        s.setValue("late", 1); // the current section was removed with it
        QCOMPARE(s.toString(), QStringLiteral("[A]\na=1\n\n[C]\nc=4\n\n"));

        s.beginSection("C");
        // Removing the current section also clears the cursor, so the second removal fails and
        // existKey and getValue find nothing.
        QVERIFY(s.removeSection("C"));
        QVERIFY(!s.removeSection("C"));
        QVERIFY(!s.existKey("c"));
        QCOMPARE(s.getValue("c", "gone").toString(), QStringLiteral("gone"));
        QCOMPARE(s.allSections(), QStringList{"A"});
    }

    void currentSection()
    {
        QMemorySetting s;
        s.setValue("k", 1); // nothing current
        QVERIFY(!s.removeKey("k"));
        QVERIFY(!s.existKey("k"));
        QVERIFY(s.allSections().isEmpty());

        // beginSection creates the section at once, even while it is empty.
        s.beginSection("Empty");
        QVERIFY(s.existSection("Empty"));
        s.beginSection("Full");
        // Moving the cursor to Full discards the still-empty Empty.
        QVERIFY(!s.existSection("Empty"));
        s.setValue("k", 1);
        s.setValue("j", "two");
        // Setting k again overwrites it instead of adding a duplicate.
        s.setValue("k", 3);
        QVERIFY(s.existKey("k"));
        QCOMPARE(s.getValue("k").toInt(), 3);
        QCOMPARE(s.getValue("none", 8).toInt(), 8);
        QVERIFY(s.removeKey("k"));
        QVERIFY(s.removeKey("j"));
        // Full is now empty but survives while it is current; endSection then drops it.
        QVERIFY(s.existSection("Full"));
        s.endSection();
        QVERIFY(s.allSections().isEmpty());

        s.setSectionValue("Keep", "a", 1);
        s.beginSection("Keep");
        s.endSection();
        // A second endSection with nothing current is harmless, and a section that has keys
        // survives endSection.
        s.endSection();
        QCOMPARE(s.allKeys("Keep"), QStringList{"a"});

        s.beginSection("Keep");
        // clearAll removes all sections and the cursor, so the following setValue writes nowhere.
        s.clearAll();
        s.setValue("x", 1);
        QVERIFY(s.allSections().isEmpty());
    }

    void sectionHandle()
    {
        QMemorySetting s;
        // Indexing by section and then by key gives a handle and a value proxy, and assigning to
        // the proxy stores the value.
        s["Card0"]["UploadNum"] = 12;
        s["Card0"]["UploadSize"] = Q_UINT64_C(25165824);
        QCOMPARE(s["Card0"]["UploadNum"].toULongLong(), Q_UINT64_C(12));
        QCOMPARE(s.toString(), QStringLiteral("[Card0]\nUploadNum=12\nUploadSize=25165824\n\n"));

        // Reading a missing key or section leaves no trace.
        QCOMPARE(s["Card0"]["Missing"].toString(), QString());
        // A missing key reads as a string-typed QVariant, not an invalid one.
        QCOMPARE(s["Card0"]["Missing"].type(), QVariant::String);
        // A missing section reads as empty, converts to 0, and is not created.
        QCOMPARE(s["Card9"]["UploadNum"].toUInt(), 0u);
        QCOMPARE(s.allSections(), QStringList{"Card0"});
        QCOMPARE(s.allKeys("Card0").size(), 2);

        const QMemorySetting& cs = s;
        // The const operator[] reads the same way and never creates sections.
        QCOMPARE(cs["Card0"]["UploadNum"].toInt(), 12);
        QCOMPARE(cs["Nope"]["x"].toString(), QString());
        QVERIFY(!cs.existSection("Nope"));

        // One proxy assigned from another copies the value, not the other's key or target.
        s["Card1"]["DownloadNum"] = s["Card0"]["UploadNum"];
        QCOMPARE(s.getSectionValue("Card1", "DownloadNum").toString(), QStringLiteral("12"));
        QCOMPARE(s.getSectionValue("Card0", "UploadNum").toString(), QStringLiteral("12"));
        QVERIFY(!s.existSectionKey("Card1", "UploadNum"));

        // Assignment returns the proxy itself, which still names the key it writes.
        QCOMPARE((s["Card0"]["UploadNum"] = 13).key(), QStringLiteral("UploadNum"));
        QCOMPARE(s["Card0"]["UploadNum"].toInt(), 13);
    }

    void handleOutlivesItsSection()
    {
        QMemorySetting s;
        {
            QMemorySectionSetting h = s["Card0"];
            // Both handles refer to Card0, not to one stored object, so they keep working after
            // the section is removed.
            QMemorySectionSetting h2(h);
            h["a"] = 1;
            QVERIFY(s.removeSection("Card0"));
            QCOMPARE(h2["a"].toString(), QString());
            h2["b"] = 2; // recreates the section rather than writing into freed memory
            QCOMPARE(s.allKeys("Card0"), QStringList{"b"});
            // After the rename, h still points at the name Card0 and finds nothing there.
            QVERIFY(s.renameSection("Card0", "Card1"));
            QCOMPARE(h["b"].toString(), QString());
        }
        // Destroying the handles does not touch the renamed section.
        QCOMPARE(s.allSections(), QStringList{"Card1"});

        // A detached copy of a proxy carries the value but never writes back.
        QMemorySetting::ValueProxy copy = s["Card1"]["b"];
        QCOMPARE(copy.toInt(), 2);
        // Assigning to the detached copy changes only the copy; the stored value stays 2.
        copy = 5;
        QCOMPARE(copy.toInt(), 5);
        QCOMPARE(s.getSectionValue("Card1", "b").toInt(), 2);
        QVERIFY(!s.existSection("Card0"));

        QMemorySectionSetting h3 = s["Temp"];
        // While a handle holds it, the empty section exists.
        QVERIFY(s.existSection("Temp"));
        h3 = s["Card1"];
        // Rebinding the handle drops the empty Temp, just as the temporary handles above leave no
        // trace.
        QVERIFY(!s.existSection("Temp"));
        QCOMPARE(h3["b"].toInt(), 2);
    }

    void enumerate()
    {
        QMemorySetting s(QStringLiteral("[B]\nz=1\ny=2\n[A]\nq=3"), QMemorySetting::COLLISION_REPLACE);
        QStringList seen;
        s.enumerateSection([&](QString name) { seen << name; });
        // Sections are visited in sorted order.
        QCOMPARE(seen, QStringList({"A", "B"}));
        seen.clear();
        s.enumerateSectionKey("B", [&](QString key) { seen << key; });
        // Keys are visited in their stored order, not sorted.
        QCOMPARE(seen, QStringList({"z", "y"}));
        seen.clear();
        s.enumerateSectionKey("None", [&](QString key) { seen << key; });
        QVERIFY(seen.isEmpty());
        // A callback that removes sections does not break the walk.
        s.enumerateSection([&](QString name) { s.removeSection(name); });
        QVERIFY(s.allSections().isEmpty());

        QMemorySetting empty;
        // With no sections, the empty std::function is never called, so nothing throws.
        empty.enumerateSection(std::function<void(QString)>());
        bool threw = false;
        try {
            QMemorySetting one(QStringLiteral("[S]\nk=1"), QMemorySetting::COLLISION_REPLACE);
            // With one section, the empty std::function is called and throws
            // std::bad_function_call.
            one.enumerateSection(std::function<void(QString)>());
        } catch (const std::bad_function_call&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_QMemorySetting)
#include "tst_QMemorySetting.moc"
