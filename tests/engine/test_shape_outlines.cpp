// The outlines of the 80 shapes against a second, textual transcription of
// their vertices, evaluated by a small expression reader at several box
// sizes (including widths of every remainder modulo 8, where 2 * (W / 4)
// and W / 2 differ); the fitted boxes and the large-size products exactly.
#include <shapes/catalogue.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using efx::ShapeDraw;
using efx::ShapeOutline;

// Values of the names in a vertex expression for one fitted box.
struct Names {
    int64_t l, t, r, b, W, H;
    // Extra names of a shape (c, d, hw, hv, q).
    std::vector<std::pair<std::string, int64_t>> extra;

    int64_t value(const std::string &n) const {
        // A shape's own names come first and may hide a box edge: case 10000 defines b as 3 * H /
        // 8, so b no longer means the bottom there, while b1 is still taken from the member b.
        for (const auto &e : extra)
            if (e.first == n)
                return e.second;
        if (n == "l")
            return l;
        if (n == "t")
            return t;
        if (n == "r")
            return r;
        if (n == "b")
            return b;
        if (n == "r1")
            return r - 1;
        if (n == "b1")
            return b - 1;
        if (n == "W")
            return W;
        if (n == "H")
            return H;
        if (n == "qW")
            return W / 4;
        if (n == "qH")
            return H / 4;
        if (n == "eW")
            return W / 8;
        if (n == "eH")
            return H / 8;
        // This is not W / 2: a width of 83 gives 2 * (83 / 4) = 40 against 41, and the outlines
        // use both forms.
        if (n == "2qW")
            return 2 * (W / 4);
        if (n == "2qH")
            return 2 * (H / 4);
        ADD_FAILURE() << "unknown name " << n;
        return 0;
    }
};

// Reads "a + b - c / 2 ..." with +, -, / (integer) and names or numbers.
class Reader {
  public:
    Reader(const std::string &text, const Names &names) : s_(text), names_(names) {}
    // Adds and subtracts from left to right and leaves multiplication and division to product(),
    // so these bind tighter. A character it does not know ends the sum without an error; the
    // caller finds the leftover text through done().
    int64_t sum() {
        int64_t v = product();
        for (;;) {
            skip();
            if (peek() == '+') {
                ++i_;
                v += product();
            } else if (peek() == '-') {
                ++i_;
                v -= product();
            } else {
                return v;
            }
        }
    }
    bool done() {
        skip();
        return i_ >= s_.size();
    }

  private:
    // Works strictly from left to right, and each division drops its fraction at once, so the
    // order of factors in the tables matters: for W = 83, 3 * W / 8 is 249 / 8 = 31, while 3 * (W
    // / 8) would be 30.
    int64_t product() {
        int64_t v = atom();
        for (;;) {
            skip();
            if (peek() == '/') {
                ++i_;
                v /= atom();
            } else if (peek() == '*') {
                ++i_;
                v *= atom();
            } else {
                return v;
            }
        }
    }
    int64_t atom() {
        skip();
        std::string word;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can have.
        while (i_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[i_])))
            word += s_[i_++];
        // An empty word means that the text ends here or holds something other than a name or
        // number. Nothing is consumed, but both loops above return on a character that is no
        // operator, so reading still ends.
        if (word.empty()) {
            ADD_FAILURE() << "bad expression " << s_;
            return 0;
        }
        // A leading digit normally means a number, but 2qW and 2qH are names; std::stoll would
        // read just the 2 and drop the rest.
        if (std::isdigit(static_cast<unsigned char>(word[0])) && word != "2qW" && word != "2qH")
            return std::stoll(word);
        return names_.value(word);
    }
    void skip() {
        while (i_ < s_.size() && s_[i_] == ' ')
            ++i_;
    }
    // The null character returned past the end matches no operator, which is how sum() and
    // product() stop there.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    // The text is copied because points() and namesOf() pass temporary substrings; the names are
    // held by reference and must outlive the reader.
    std::string s_;
    size_t i_ = 0;
    const Names &names_;
};

// "(x, y), (x, y), ..." evaluated.
std::vector<POINT> points(const std::string &list, const Names &names) {
    std::vector<POINT> out;
    size_t at = 0;
    while ((at = list.find('(', at)) != std::string::npos) {
        // The expressions hold no brackets or commas of their own, so the next comma and closing
        // bracket after an opening one bound x and y. In "(l + c, t)", x reads l + c and y reads
        // t.
        const size_t comma = list.find(',', at), close = list.find(')', at);
        Reader x(list.substr(at + 1, comma - at - 1), names);
        Reader y(list.substr(comma + 1, close - comma - 1), names);
        out.push_back({LONG(x.sum()), LONG(y.sum())});
        // Text left over in either expression means that it was only partly read and that its
        // value cannot be relied on.
        EXPECT_TRUE(x.done() && y.done()) << list;
        at = close;
    }
    return out;
}

struct PolygonCase {
    int code;
    const char *extra; // "name = expression; ..." over the fitted box
    const char *vertices;
};

// Vertices are compared by index, so each list must keep the starting corner and the direction of
// the outline, not only its set of points.
const PolygonCase kPolygons[] = {
    {3000, "", "(l, t), (r1 - qW, t), (r1, b1), (l + qW, b1)"},
    {3001, "", "(l + qW, t), (r1, t), (r1 - qW, b1), (l, b1)"},
    {3002, "", "(r1, t), (r1, b1 - qH), (l, b1), (l, t + qH)"},
    {3003, "", "(l, t), (r1, t + qH), (r1, b1), (l, b1 - qH)"},
    {4000, "", "(r1, t), (r1, b1), (l, b1 - qH), (l, t + qH)"},
    {4001, "", "(l, t), (r1, t + qH), (r1, b1 - qH), (l, b1)"},
    {4002, "", "(l, b1), (r1, b1), (r1 - qW, t), (l + qW, t)"},
    {4003, "", "(l, t), (l + qW, b1), (r1 - qW, b1), (r1, t)"},
    {5000, "hv = H / 2", "(l, t + hv), (r1, b1), (r1, t)"},
    {5001, "hv = H / 2", "(r1, t + hv), (l, t), (l, b1)"},
    {5002, "hw = W / 2", "(l + hw, t), (r1, b1), (l, b1)"},
    {5003, "hw = W / 2", "(l, t), (l + hw, b1), (r1, t)"},
    {5004, "hv = H / 2", "(l, t + hv), (r1, t), (r1, b1)"},
    {5005, "hv = H / 2", "(l, t), (r1, t + hv), (l, b1)"},
    {5006, "hw = W / 2", "(l + hw, t), (r1, b1), (l, b1)"},
    {5007, "hw = W / 2", "(l, t), (r1, t), (l + hw, b1)"},
    {5008, "", "(l, t), (r1, t), (l, b1)"},
    {5009, "", "(l, t), (l, b1), (r1, b1)"},
    {5010, "", "(l, t), (r1, t), (r1, b1)"},
    {5011, "", "(r1, t), (r1, b1), (l, b1)"},
    {6000, "c = W * 10113 / 32767",
     "(l + c, t), (r1 - c, t), (r1, t + c), (r1, b1 - c), (r1 - c, b1), (l + c, b1), (l, b1 - c), "
     "(l, t + c)"},
    {6001, "hw = W / 2; hv = H / 2", "(l + hw, t), (r1, t + hv), (l + hw, b1), (l, t + hv)"},
    {6002, "c = H * 12515 / 32767; d = W * 6579 / 32767; hw = W / 2",
     "(l + hw, t), (r1, t + c), (r1 - d, b1), (l + d, b1), (l, t + c)"},
    {6003, "q = W / 4; hv = H / 2",
     "(l, t + hv), (l + q, t), (r1 - q, t), (r1, t + hv), (r1 - q, b1), (l + q, b1)"},
    {6004, "", "(l, t), (r, b)"},
    {9001, "c = H * 12515 / 32767; d = W * 6579 / 32767; hw = W / 2",
     "(l + hw, t), (r1 - d, b1), (l, t + c), (r1, t + c), (l + d, b1)"},
    {10000, "a = 3 * W / 8; b = 3 * H / 8",
     "(l + a, t), (l + a, t + b), (l, t + b), (l, b1 - b), (l + a, b1 - b), (l + a, b1), "
     "(r1 - a, b1), (r1 - a, b1 - b), (r1, b1 - b), (r1, t + b), (r1 - a, t + b), (r1 - a, t)"},
    {10001, "a = W / 4; b = H / 4",
     "(l + a, t), (l + a, t + b), (l, t + b), (l, b1 - b), (l + a, b1 - b), (l + a, b1), "
     "(r1 - a, b1), (r1 - a, b1 - b), (r1, b1 - b), (r1, t + b), (r1 - a, t + b), (r1 - a, t)"},
    {10002, "a = W / 8; b = H / 8",
     "(l + a, t), (l + a, t + b), (l, t + b), (l, b1 - b), (l + a, b1 - b), (l + a, b1), "
     "(r1 - a, b1), (r1 - a, b1 - b), (r1, b1 - b), (r1, t + b), (r1 - a, t + b), (r1 - a, t)"},
    {11000, "",
     "(l, t + H / 2), (l + qW, b1), (l + qW, b1 - qH), (r1, b1 - qH), (r1, t + qH), (l + qW, t + "
     "qH), (l + qW, t)"},
    {11001, "",
     "(r1, t + H / 2), (r1 - qW, t), (r1 - qW, t + qH), (l, t + qH), (l, b1 - qH), (r1 - qW, b1 - "
     "qH), (r1 - qW, b1)"},
    {11002, "",
     "(l + W / 2, t), (l, t + qH), (l + qW, t + qH), (l + qW, b1), (r1 - qW, b1), (r1 - qW, t + "
     "qH), (r1, t + qH)"},
    {11003, "",
     "(l + W / 2, b1), (r1, b1 - qH), (r1 - qW, b1 - qH), (r1 - qW, t), (l + qW, t), (l + qW, b1 "
     "- qH), (l, b1 - qH)"},
    {11004, "",
     "(l, t + H / 2), (l + qW, b1), (l + qW, b1 - qH), (r1 - qW, b1 - qH), (r1 - qW, b1), (r1, t "
     "+ H / 2), (r1 - qW, t), (r1 - qW, t + qH), (l + qW, t + qH), (l + qW, t)"},
    {11005, "",
     "(l + W / 2, t), (l, t + qH), (l + qW, t + qH), (l + qW, b1 - qH), (l, b1 - qH), (l + W / 2, "
     "b1), (r1, b1 - qH), (r1 - qW, b1 - qH), (r1 - qW, t + qH), (r1, t + qH)"},
    {11006, "",
     "(l, b1 - qH), (l + eW, b1), (l + eW, b1 - eH), (r1 - eW, b1 - eH), (r1 - eW, t + eH), (r1, "
     "t + eH), (r1 - qW, t), (r1 - 2qW, t + eH), (r1 - 2qW + eW, t + eH), (r1 - 2qW + eW, b1 - "
     "2qH + eH), (l + eW, b1 - 2qH + eH), (l + eW, b1 - 2qH)"},
    {11007, "",
     "(l, t + qH), (l + eW, t + 2qH), (l + eW, t + 2qH - eH), (r1 - 2qW + eW, t + 2qH - eH), (r1 "
     "- 2qW + eW, b1 - eH), (r1 - 2qW, b1 - eH), (r1 - qW, b1), (r1, b1 - eH), (r1 - eW, b1 - "
     "eH), (r1 - eW, t + eH), (l + eW, t + eH), (l + eW, t)"},
    {11008, "",
     "(l + qW, t), (l, t + eH), (l + eW, t + eH), (l + eW, b1 - eH), (r1 - eW, b1 - eH), (r1 - "
     "eW, b1), (r1, b1 - qH), (r1 - eW, b1 - 2qH), (r1 - eW, b1 - 2qH + eH), (l + 2qW - eW, b1 - "
     "2qH + eH), (l + 2qW - eW, t + eH), (l + 2qW, t + eH)"},
    {11009, "",
     "(l + qW, b1), (l + 2qW, b1 - eH), (l + 2qW - eW, b1 - eH), (l + 2qW - eW, t + 2qH - eH), "
     "(r1 - eW, t + 2qH - eH), (r1 - eW, t + 2qH), (r1, t + qH), (r1 - eW, t), (r1 - eW, t + eH), "
     "(l + eW, t + eH), (l + eW, b1 - eH), (l, b1 - eH)"},
    {11010, "",
     "(l, b1 - qH), (l + eW, b1), (l + eW, b1 - eH), (r1 - eW, b1 - eH), (r1 - eW, b1), (r1, b1 - "
     "qH), (r1 - eW, b1 - 2qH), (r1 - eW, b1 - 2qH + eH), (l + W / 2 + qW - eW, b1 - 2qH + eH), "
     "(l + W / 2 + qW - eW, t + eH), (l + W / 2 + qW, t + eH), (l + W / 2, t), (l + W / 2 - qW, t "
     "+ eH), (l + W / 2 - qW + eW, t + eH), (l + W / 2 - qW + eW, b1 - 2qH + eH), (l + eW, b1 - "
     "2qH + eH), (l + eW, b1 - 2qH)"},
    {11011, "",
     "(l + eW, b1 - eH), (l, b1 - eH), (l + qW, b1), (l + 2qW, b1 - eH), (l + 2qW - eW, b1 - eH), "
     "(l + 2qW - eW, t + H / 2 + qH - eH), (r1 - eW, t + H / 2 + qH - eH), (r1 - eW, t + H / 2 + "
     "qH), (r1, t + H / 2), (r1 - eW, t + H / 2 - qH), (r1 - eW, t + H / 2 - qH + eH), (l + 2qW - "
     "eW, t + H / 2 - qH + eH), (l + 2qW - eW, t + eH), (l + 2qW, t + eH), (l + qW, t), (l, t + "
     "eH), (l + eW, t + eH)"},
    {11012, "",
     "(l, t + qH), (l + eW, t + 2qH), (l + eW, t + 2qH - eH), (l + W / 2 - qW + eW, t + 2qH - "
     "eH), (l + W / 2 - qW + eW, b1 - eH), (l + W / 2 - qW, b1 - eH), (l + W / 2, b1), (l + W / 2 "
     "+ qW, b1 - eH), (l + W / 2 + qW - eW, b1 - eH), (l + W / 2 + qW - eW, t + 2qH - eH), (r1 - "
     "eW, t + 2qH - eH), (r1 - eW, t + 2qH), (r1, t + qH), (r1 - eW, t), (r1 - eW, t + eH), (l + "
     "eW, t + eH), (l + eW, t)"},
    {11013, "",
     "(l, t + H / 2), (l + eW, t + H / 2 + qH), (l + eW, t + H / 2 + qH - eH), (r1 - 2qW + eW, t "
     "+ H / 2 + qH - eH), (r1 - 2qW + eW, b1 - eH), (r1 - 2qW, b1 - eH), (r1 - qW, b1), (r1, b1 - "
     "eH), (r1 - eW, b1 - eH), (r1 - eW, t + eH), (r1, t + eH), (r1 - qW, t), (r1 - 2qW, t + eH), "
     "(r1 - 2qW + eW, t + eH), (r1 - 2qW + eW, t + H / 2 - qH + eH), (l + eW, t + H / 2 - qH + "
     "eH), (l + eW, t + H / 2 - qH)"},
    {11014, "",
     "(l, t + H / 2), (l + eW, t + H / 2 + qH), (l + eW, t + H / 2 + qH - eH), (l + W / 2 - qW + "
     "eW, t + H / 2 + qH - eH), (l + W / 2 - qW + eW, b1 - eH), (l + W / 2 - qW, b1 - eH), (l + W "
     "/ 2, b1), (l + W / 2 + qW, b1 - eH), (l + W / 2 + qW - eW, b1 - eH), (l + W / 2 + qW - eW, "
     "t + H / 2 + qH - eH), (r1 - eW, t + H / 2 + qH - eH), (r1 - eW, t + H / 2 + qH), (r1, t + H "
     "/ 2), (r1 - eW, t + H / 2 - qH), (r1 - eW, t + H / 2 - qH + eH), (l + W / 2 + qW - eW, t + "
     "H / 2 - qH + eH), (l + W / 2 + qW - eW, t + eH), (l + W / 2 + qW, t + eH), (l + W / 2, t), "
     "(l + W / 2 - qW, t + eH), (l + W / 2 - qW + eW, t + eH), (l + W / 2 - qW + eW, t + H / 2 - "
     "qH + eH), (l + eW, t + H / 2 - qH + eH), (l + eW, t + H / 2 - qH)"},
};

// The sectors: start and end compass points.
struct PieCase {
    // Added to 7000 and to 8000, so each row checks two codes and the twelve rows account for the
    // 24 sectors counted below.
    int variant;
    const char *start, *end;
};
const PieCase kPies[] = {
    {1, "top", "left"},   {2, "left", "bottom"},  {3, "right", "top"},  {4, "bottom", "right"},
    {5, "top", "bottom"}, {6, "bottom", "top"},   {7, "right", "left"}, {8, "left", "right"},
    {9, "left", "top"},   {10, "bottom", "left"}, {11, "top", "right"}, {12, "right", "bottom"},
};

// The boxes include a negative left edge, odd sizes and a zero width. In the last one W is 0 and
// r1 lies one to the left of l, and the formulas must hold there too.
const RECT kBoxes[] = {
    {0, 0, 80, 64}, {3, 5, 3 + 83, 5 + 61}, {-7, 10, -7 + 42, 10 + 98},
    {0, 0, 17, 17}, {2, 2, 2 + 90, 2 + 30}, {1, 1, 1 + 5, 1 + 6},
    {0, 0, 0, 12},
};

Names namesOf(const RECT &f, const char *extra) {
    // The casts come before the subtraction, so that a box wider than 32 bits allow does not
    // overflow. The height is made positive, while the width keeps its sign.
    Names n{f.left,
            f.top,
            f.right,
            f.bottom,
            int64_t(f.right) - f.left,
            std::llabs(int64_t(f.bottom) - f.top),
            {}};
    std::string rest = extra;
    // Each definition is evaluated with the box names and those defined before it, then added, so
    // it may use earlier names but not later ones. For W = 80, "hw = W / 2; hv = H / 2" first adds
    // hw = 40. An empty string defines nothing.
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        const std::string one = rest.substr(0, semi);
        const size_t eq = one.find('=');
        std::string name = one.substr(0, eq);
        // Names are compared as whole strings, so the blanks around them must go: after a
        // semicolon the second name is cut out as " hv ".
        name.erase(name.find_last_not_of(' ') + 1);
        name.erase(0, name.find_first_not_of(' '));
        Reader r(one.substr(eq + 1), n);
        n.extra.emplace_back(name, r.sum());
        rest = semi == std::string::npos ? "" : rest.substr(semi + 1);
    }
    return n;
}

std::string show(const ShapeOutline &o) {
    std::string s;
    for (int i = 0; i < o.count; ++i)
        s += "(" + std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + ") ";
    return s;
}

TEST(ShapeOutlines, PolygonVerticesMatchTheirFormulas) {
    for (const PolygonCase &c : kPolygons) {
        for (const RECT &box : kBoxes) {
            ShapeOutline o;
            ASSERT_TRUE(efx::shapeOutline(c.code, box, &o)) << c.code;
            ASSERT_EQ(o.draw, ShapeDraw::Polygon) << c.code;
            // The formulas start from the box that the outline reports, not from the one passed
            // in, so this test judges the vertices alone; FittedBoxes checks the fitting.
            const std::vector<POINT> want = points(c.vertices, namesOf(o.box, c.extra));
            // The loop below indexes want by the outline's count, so a mismatch must end the test
            // before it reads past the end.
            ASSERT_EQ(o.count, int(want.size())) << c.code;
            for (int i = 0; i < o.count; ++i) {
                EXPECT_EQ(o.points[i].x, want[size_t(i)].x)
                    << c.code << " vertex " << i << " in " << box.right - box.left << "x"
                    << box.bottom - box.top << ": " << show(o);
                EXPECT_EQ(o.points[i].y, want[size_t(i)].y)
                    << c.code << " vertex " << i << " in " << box.right - box.left << "x"
                    << box.bottom - box.top << ": " << show(o);
            }
        }
    }
}

TEST(ShapeOutlines, SectorsRunBetweenCompassPoints) {
    for (int base : {7000, 8000}) {
        for (const PieCase &c : kPies) {
            for (const RECT &box : kBoxes) {
                ShapeOutline o;
                ASSERT_TRUE(efx::shapeOutline(base + c.variant, box, &o));
                ASSERT_EQ(o.draw, ShapeDraw::Pie);
                // Pies on the centred square (7000s) or the box (8000s).
                const RECT want = efx::fitShapeBox(
                    base == 7000 ? efx::ShapeFit::Square : efx::ShapeFit::Whole, box);
                EXPECT_EQ(o.box.left, want.left);
                EXPECT_EQ(o.box.right, want.right);
                // The reader divides before it subtracts, so hw is (W / 2) - 1: in a box 80 wide,
                // the top and bottom points lie at l + 39.
                const Names n = namesOf(o.box, "hw = W / 2 - 1; hv = H / 2 - 1");
                // Each compass point lies at the middle of one side of the fitted box. Any name
                // other than top, bottom and left is taken as right, so the spelling in kPies
                // matters.
                auto compass = [&](const std::string &name) {
                    const char *text = name == "top"      ? "(l + hw, t)"
                                       : name == "bottom" ? "(l + hw, b1)"
                                       : name == "left"   ? "(l, t + hv)"
                                                          : "(r1, t + hv)";
                    return points(text, n)[0];
                };
                const POINT s = compass(c.start), e = compass(c.end);
                EXPECT_EQ(o.points[0].x, s.x) << base + c.variant;
                EXPECT_EQ(o.points[0].y, s.y) << base + c.variant;
                EXPECT_EQ(o.points[1].x, e.x) << base + c.variant;
                EXPECT_EQ(o.points[1].y, e.y) << base + c.variant;
            }
        }
    }
}

TEST(ShapeOutlines, CatalogueHoldsEightyShapesOfTheirKinds) {
    int count = 0;
    const efx::ShapeRow *rows = efx::shapeCatalogue(&count);
    ASSERT_EQ(count, 80);
    int polygons = 0, pies = 0, stars = 0, others = 0;
    for (int i = 0; i < count; ++i) {
        // Comparing addresses also rules out duplicate codes: a lookup returns one row, so a
        // second row with the same code would fail here.
        EXPECT_EQ(efx::findShape(rows[i].code), &rows[i]);
        polygons += rows[i].draw == ShapeDraw::Polygon;
        pies += rows[i].draw == ShapeDraw::Pie;
        stars += rows[i].draw == ShapeDraw::Star;
        others += rows[i].draw != ShapeDraw::Polygon && rows[i].draw != ShapeDraw::Pie &&
                  rows[i].draw != ShapeDraw::Star;
    }
    // Ties the two tables together: 80 shapes less 24 sectors, 5 stars and 7 others leave 44, the
    // number of rows in kPolygons, so a new polygon in the catalogue needs a row there.
    EXPECT_EQ(polygons, int(sizeof kPolygons / sizeof kPolygons[0]));
    EXPECT_EQ(pies, 24);
    EXPECT_EQ(stars, 5);
    EXPECT_EQ(others,
              7); // square, rounded square, rectangle, rounded rectangle, circle, ellipse, bitmap
    EXPECT_EQ(efx::findShape(999), nullptr);
    EXPECT_EQ(efx::findShape(11015), nullptr);
}

TEST(ShapeOutlines, FittedBoxes) {
    struct Case {
        efx::ShapeFit fit;
        RECT box, want;
    };
    // Apart from Whole, the fitted boxes keep a ratio and are centred, with divisions rounded
    // down. Lying takes the full width if the height W * 28377 / 32767 fits: for 100 x 100 that is
    // 86, and the top is (100 - 86) / 2 = 7. For 200 x 100 it would be 173, so the height stays
    // 100, the width becomes 100 * 32767 / 28377 = 115 and the left edge (200 - 115) / 2 = 42.
    const Case cases[] = {
        {efx::ShapeFit::Square, {0, 0, 100, 60}, {20, 0, 80, 60}},
        {efx::ShapeFit::Square, {10, 10, 50, 110}, {10, 40, 50, 80}},
        {efx::ShapeFit::Lying, {0, 0, 100, 100}, {0, 7, 100, 93}},    // 100 x 86
        {efx::ShapeFit::Lying, {0, 0, 200, 100}, {42, 0, 157, 100}},  // 115 x 100
        {efx::ShapeFit::Lying, {0, 0, 110, 100}, {0, 2, 110, 97}},    // 115 wide: W-based
        {efx::ShapeFit::Standing, {0, 0, 100, 100}, {7, 0, 93, 100}}, // 86 x 100
        {efx::ShapeFit::Standing, {0, 0, 100, 50}, {28, 0, 71, 50}},  // 43 x 50
        {efx::ShapeFit::Pentagon, {0, 0, 100, 100}, {0, 2, 100, 97}}, // 100 x 95
        {efx::ShapeFit::Whole, {4, 5, 6, 7}, {4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        const RECT got = efx::fitShapeBox(c.fit, c.box);
        EXPECT_EQ(got.left, c.want.left) << int(c.fit) << " " << c.box.right;
        EXPECT_EQ(got.top, c.want.top) << int(c.fit) << " " << c.box.right;
        EXPECT_EQ(got.right, c.want.right) << int(c.fit) << " " << c.box.right;
        EXPECT_EQ(got.bottom, c.want.bottom) << int(c.fit) << " " << c.box.right;
    }
}

TEST(ShapeOutlines, LargeBoxesKeepExactProducts) {
    // Above W = 75676 (x 28377), 68911 (x 31163) and 212348 (x 10113) the
    // products leave 32 bits; they are formed in 64.
    const RECT lying = efx::fitShapeBox(efx::ShapeFit::Lying, {0, 0, 1000000, 1000000});
    // The cast applies to the first factor, so the multiplication itself is done in 64 bits:
    // 1,000,000 * 28377 is 28,377,000,000. Casting the finished product would come too late.
    EXPECT_EQ(lying.bottom - lying.top, int64_t(1000000) * 28377 / 32767);
    const RECT pentagon = efx::fitShapeBox(efx::ShapeFit::Pentagon, {0, 0, 500000, 500000});
    EXPECT_EQ(pentagon.bottom - pentagon.top, int64_t(500000) * 31163 / 32767);
    ShapeOutline o;
    ASSERT_TRUE(efx::shapeOutline(6000, {0, 0, 300000, 300000}, &o));
    // 300000 * 10113 = 3,033,900,000 is above the signed 32-bit limit of 2,147,483,647, while the
    // quotient, 92590, fits again.
    EXPECT_EQ(o.points[0].x, int64_t(300000) * 10113 / 32767);
    // Boxes at the ends of the coordinate range stay in range.
    ASSERT_TRUE(efx::shapeOutline(11014, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &o));
    // This box is 4,294,967,295 wide, more than a signed 32-bit number holds, so a width needs a
    // wider type than the edges it comes from.
    ASSERT_TRUE(efx::shapeOutline(9005, {INT32_MIN, 0, INT32_MAX, 10}, &o));
}

TEST(ShapeOutlines, StarsAlternateOuterAndInnerVertices) {
    struct Case {
        int code, vertices, ratio;
    };
    const Case cases[] = {{9000, 8, 4600},
                          {9002, 16, 12515},
                          {9003, 32, 12515},
                          {9004, 48, 12515},
                          {9005, 64, 12515}};
    // Coordinates are cut, not rounded, so the last digits of this value show where a product is
    // nearly whole. For vertex 4 of 48 the angle is just under 30 degrees, so sin(a) * 40 stays
    // just below 20 and becomes 19.
    const double pi = 3.1415926535;
    for (const Case &c : cases) {
        ShapeOutline o;
        ASSERT_TRUE(efx::shapeOutline(c.code, {10, 0, 110, 80}, &o)); // square (20, 0)-(100, 80)
        ASSERT_EQ(o.count, c.vertices);
        // The square's side is 80, so a ratio of 12515 gives an inner radius of 80 * 12515 / 32767
        // = 30, and 4600 gives 11.
        const int hw = 40, inner = 80 * c.ratio / 32767;
        // Vertex 0 on the right, the quarter vertex at the bottom.
        EXPECT_EQ(o.points[0].x, 20 + hw + hw);
        EXPECT_EQ(o.points[0].y, 40);
        // As y grows downwards, a quarter turn from the right leads to the bottom. The index is
        // even in each case, such as 2 for 8 vertices, which makes it an outer vertex.
        EXPECT_EQ(o.points[c.vertices / 4].x, 60);
        EXPECT_EQ(o.points[c.vertices / 4].y, 80);
        for (int j = 0; j < c.vertices; ++j) {
            const double a = j * 2 * pi / c.vertices, r = j % 2 ? inner : hw;
            // The offset is cut towards zero before the centre is added: at 135 degrees on the
            // outer radius, -28.28 becomes -28 and x is 32, whereas cutting the sum 31.72 would
            // give 31.
            EXPECT_EQ(o.points[j].x, 60 + int(std::cos(a) * r)) << c.code << " " << j;
            EXPECT_EQ(o.points[j].y, 40 + int(std::sin(a) * r)) << c.code << " " << j;
        }
    }
}

TEST(ShapeOutlines, BoxShapesUseTheWholeBoxEdges) {
    ShapeOutline o;
    ASSERT_TRUE(efx::shapeOutline(1001, {0, 0, 100, 60}, &o));
    EXPECT_EQ(o.draw, ShapeDraw::RoundRect);
    EXPECT_EQ(o.box.left, 20);
    EXPECT_EQ(o.box.right, 80);
    // The square fitted into 100 x 60 has a side of 60, and the corner size is a quarter of it,
    // 15.
    EXPECT_EQ(o.corner.x, 15);
    EXPECT_EQ(o.corner.y, 15);
    ASSERT_TRUE(efx::shapeOutline(2001, {0, 0, 100, 60}, &o));
    // This shape keeps the whole box, so the two corner sizes differ: 100 / 4 = 25 and 60 / 4 =
    // 15.
    EXPECT_EQ(o.corner.x, 25);
    EXPECT_EQ(o.corner.y, 15);
    // The base code itself is the full ellipse on the centred square; codes 7001 to 7012 are the
    // sectors on the same square.
    ASSERT_TRUE(efx::shapeOutline(7000, {0, 0, 100, 60}, &o));
    EXPECT_EQ(o.draw, ShapeDraw::Ellipse);
    EXPECT_EQ(o.box.right, 80);
}

} // namespace
