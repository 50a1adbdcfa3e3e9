#!/usr/bin/env python3
"""Generates the three forms that only the old panel code still loads: the two sensor pages with
their sensors numbered in (sens1234panel.ui, sens5678panel.ui) and the sensor settings dialog with
its eight rows (sensconfpanel.ui).

Every other form in forms/ is maintained in Qt Designer. The sensor pages and the sensor settings
dialog of the panel classes in src/ui are built from one sensor block (sensorblock.ui on
sensorpage.ui) and one settings row (sensorsettingsrow.ui in sensorsettings.ui); this script and its
three forms go when the old panel code does. Do not edit those three .ui files by hand: change this
script, run it (python3 scripts/gen-forms.py) and commit both.

Object names and widget classes must match src/app/ControlNames.h (tests/forms checks every one);
accessible names follow the Accessibility section of the engineering notes.
Standard library only.
"""

import os
import sys
import xml.etree.ElementTree as ET

FORMS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "forms")

# Page geometry the main window code relies on: the menu bar takes the top 22 px, the two sensor
# pages are placed at (0, 22) and lie on top of each other.
WINDOW_W, WINDOW_H = 1280, 900
MENU_H = 22
PAGE_W, PAGE_H = 1280, 640

# Colours: dark blue-grey heading bars with white text, red "NO DATA".
HEADER_BG = (55, 71, 79)
HEADER_FG = (255, 255, 255)
NO_DATA_FG = (220, 0, 0)

# Our own widgets in the forms: class -> (the Qt class it extends, its header). The station's loader
# creates them; Designer shows them as the class they extend.
CUSTOM_WIDGETS = {
    "StripChart": ("QWidget", "platform/StripChart.h"),
    # Set value and tolerance: any finite value, kept exactly (range and decimals are the class's).
    "ExactDoubleSpinBox": ("QDoubleSpinBox", "platform/ExactDoubleSpinBox.h"),
}

# --------------------------------------------------------------------------------------------
# Properties


def _prop(name, kind, text=None, stdset=True):
    p = ET.Element("property", {"name": name})
    if not stdset:
        p.set("stdset", "0")
    v = ET.SubElement(p, kind)
    if text is not None:
        v.text = str(text)
    return p


def string(name, value):
    return _prop(name, "string", value)


def boolean(name, value):
    return _prop(name, "bool", "true" if value else "false")


def number(name, value):
    return _prop(name, "number", int(value))


def double(name, value):
    return _prop(name, "double", repr(float(value)))


def enum(name, value):
    return _prop(name, "enum", value)


def qset(name, value):
    return _prop(name, "set", value)


def cstring(name, value):
    return _prop(name, "cstring", value)


def size(name, w, h):
    p = ET.Element("property", {"name": name})
    s = ET.SubElement(p, "size")
    ET.SubElement(s, "width").text = str(w)
    ET.SubElement(s, "height").text = str(h)
    return p


def rect(x, y, w, h):
    p = ET.Element("property", {"name": "geometry"})
    r = ET.SubElement(p, "rect")
    for tag, v in (("x", x), ("y", y), ("width", w), ("height", h)):
        ET.SubElement(r, tag).text = str(v)
    return p


def font(bold=False, point_size=None):
    p = ET.Element("property", {"name": "font"})
    f = ET.SubElement(p, "font")
    if point_size is not None:
        ET.SubElement(f, "pointsize").text = str(point_size)
    if bold:
        ET.SubElement(f, "bold").text = "true"
    return p


def palette(**roles):
    """roles: role name -> (r, g, b), applied to the active, inactive and disabled groups."""
    p = ET.Element("property", {"name": "palette"})
    pal = ET.SubElement(p, "palette")
    for group in ("active", "inactive", "disabled"):
        g = ET.SubElement(pal, group)
        for role, (r, gr, b) in roles.items():
            cr = ET.SubElement(g, "colorrole", {"role": role})
            br = ET.SubElement(cr, "brush", {"brushstyle": "SolidPattern"})
            c = ET.SubElement(br, "color", {"alpha": "255"})
            ET.SubElement(c, "red").text = str(r)
            ET.SubElement(c, "green").text = str(gr)
            ET.SubElement(c, "blue").text = str(b)
    return p


def accessible(name):
    return string("accessibleName", name)


# --------------------------------------------------------------------------------------------
# Widgets and layouts


class Form:
    """One .ui file; hands out unique names for layouts, labels and spacers."""

    def __init__(self, name):
        self.name = name
        self.counter = {}

    def auto(self, prefix):
        self.counter[prefix] = self.counter.get(prefix, 0) + 1
        return "%s_%d" % (prefix, self.counter[prefix])


def widget(cls, name, *props, children=()):
    w = ET.Element("widget", {"class": cls, "name": name})
    for p in props:
        w.append(p)
    for c in children:
        w.append(c)
    return w


def label(form, text, *props, buddy=None, name=None, bold=False, align=None):
    items = [string("text", text), enum("textFormat", "Qt::PlainText")]
    if buddy:
        items.append(cstring("buddy", buddy))
    if bold:
        items.append(font(bold=True))
    if align:
        items.append(qset("alignment", align))
    items.extend(props)
    return widget("QLabel", name or form.auto("label"), *items)


def note(form, text):
    """A wrapped explanatory line in a dialog."""
    return label(form, text, boolean("wordWrap", True))


def display(name, acc, *props, align_right=False):
    """Read-only line edit that shows a value."""
    items = [boolean("readOnly", True), accessible(acc)]
    if align_right:
        items.append(qset("alignment", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"))
    items.extend(props)
    return widget("QLineEdit", name, *items)


def no_data(name, acc, *props):
    return display(name, acc, string("text", "NO DATA"), font(bold=True),
                   qset("alignment", "Qt::AlignCenter"), palette(Text=NO_DATA_FG), *props)


def double_spin(name, acc, *props):
    return widget("ExactDoubleSpinBox", name,
                  accessible(acc),
                  qset("alignment", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"),
                  enum("buttonSymbols", "QAbstractSpinBox::NoButtons"),
                  boolean("keyboardTracking", False),
                  *props)


def spin(name, acc, *props):
    return widget("QSpinBox", name,
                  accessible(acc),
                  qset("alignment", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter"),
                  boolean("keyboardTracking", False),
                  number("minimum", 0),
                  number("maximum", 65535),
                  *props)


def button(name, text, acc, *props):
    # Not autoDefault: Enter in a line edit of the dialog must not press the button as well.
    return widget("QPushButton", name, string("text", text), accessible(acc),
                  boolean("autoDefault", False), boolean("default", False), *props)


def check(name, text, acc, *props):
    return widget("QCheckBox", name, string("text", text), accessible(acc), *props)


def line_edit(name, acc, *props):
    return widget("QLineEdit", name, accessible(acc), *props)


def password_edit(name, acc):
    return line_edit(name, acc, number("maxLength", 20), enum("echoMode", "QLineEdit::Password"))


def combo(name, acc, items=(), *props):
    w = widget("QComboBox", name, accessible(acc), *props)
    for text in items:
        it = ET.SubElement(w, "item")
        it.append(string("text", text))
    return w


def help_menu():
    # Right click shows our help text instead of the standard edit menu.
    return enum("contextMenuPolicy", "Qt::CustomContextMenu")


def strip_chart(form, name, acc, *props):
    return widget("StripChart", name, accessible(acc), *props)


def frame(name, *props, shape="QFrame::StyledPanel", shadow="QFrame::Raised", children=()):
    return widget("QFrame", name, enum("frameShape", shape), enum("frameShadow", shadow), *props,
                  children=children)


def spacer(form, orientation, w=0, h=0, policy=None):
    s = ET.Element("spacer", {"name": form.auto("spacer")})
    s.append(enum("orientation", orientation))
    if policy:
        s.append(enum("sizeType", policy))
    sh = size("sizeHint", w, h)
    sh.set("stdset", "0")
    s.append(sh)
    return s


def hspacer(form, w=0):
    return spacer(form, "Qt::Horizontal", w, 0, "QSizePolicy::Fixed" if w else None)


def vspacer(form, h=0):
    return spacer(form, "Qt::Vertical", 0, h, "QSizePolicy::Fixed" if h else None)


def _layout(form, cls, prefix, margins, spacing, attrs):
    lay = ET.Element("layout", {"class": cls, "name": form.auto(prefix)})
    for k, v in attrs.items():
        if v:
            lay.set(k, v)
    if spacing is not None:
        lay.append(number("spacing", spacing))
    if margins is not None:
        if isinstance(margins, int):
            margins = (margins,) * 4
        for side, v in zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"), margins):
            lay.append(number(side, v))
    return lay


def box(form, cls, items, margins=None, spacing=None, stretch=None):
    """items: widgets, spacers or layouts, in order."""
    lay = _layout(form, cls, "hbox" if cls == "QHBoxLayout" else "vbox", margins, spacing,
                  {"stretch": ",".join(str(s) for s in stretch) if stretch else None})
    for elem in items:
        ET.SubElement(lay, "item").append(elem)
    return lay


def hbox(form, items, **kw):
    return box(form, "QHBoxLayout", items, **kw)


def vbox(form, items, **kw):
    return box(form, "QVBoxLayout", items, **kw)


def grid(form, cells, margins=None, spacing=None, hspacing=None, vspacing=None, colstretch=None,
         rowstretch=None):
    """cells: (row, column, element[, rowspan, colspan[, alignment]])."""
    lay = _layout(form, "QGridLayout", "grid", margins, spacing,
                  {"columnstretch": ",".join(map(str, colstretch)) if colstretch else None,
                   "rowstretch": ",".join(map(str, rowstretch)) if rowstretch else None})
    if hspacing is not None:
        lay.append(number("horizontalSpacing", hspacing))
    if vspacing is not None:
        lay.append(number("verticalSpacing", vspacing))
    for cell in cells:
        row, col, elem = cell[:3]
        rowspan, colspan = (cell[3], cell[4]) if len(cell) >= 5 else (1, 1)
        attrs = {"row": str(row), "column": str(col)}
        if rowspan != 1 or colspan != 1:
            attrs.update(rowspan=str(rowspan), colspan=str(colspan))
        if len(cell) >= 6 and cell[5]:
            attrs["alignment"] = cell[5]
        ET.SubElement(lay, "item", attrs).append(elem)
    return lay


def container(form, layout, *props, name=None, prefix="widget"):
    return widget("QWidget", name or form.auto(prefix), *props, children=[layout])


# --------------------------------------------------------------------------------------------
# Writing


def write_form(form, top, path):
    ui = ET.Element("ui", {"version": "4.0"})
    ET.SubElement(ui, "class").text = form.name
    ui.append(top)
    used = sorted({w.get("class") for w in top.iter("widget")} & CUSTOM_WIDGETS.keys())
    if used:
        cws = ET.SubElement(ui, "customwidgets")
        for cls in used:
            extends, header = CUSTOM_WIDGETS[cls]
            cw = ET.SubElement(cws, "customwidget")
            ET.SubElement(cw, "class").text = cls
            ET.SubElement(cw, "extends").text = extends
            ET.SubElement(cw, "header").text = header
    ET.SubElement(ui, "resources")
    ET.SubElement(ui, "connections")
    ET.indent(ui, space=" ")
    text = '<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(ui, encoding="unicode") + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def dialog(form, title, layout, w, h, *props):
    return widget("QDialog", form.name, rect(0, 0, w, h), string("windowTitle", title),
                  boolean("modal", True), *props, children=[layout])


# --------------------------------------------------------------------------------------------
# Sensor pages


def sensor_group(form, n):
    s = "Sensor %d" % n

    header = frame("headerSens%d" % n, boolean("autoFillBackground", True),
                   palette(Window=HEADER_BG, WindowText=HEADER_FG),
                   shape="QFrame::NoFrame", shadow="QFrame::Plain",
                   children=[hbox(form, [
                       label(form, "SENSOR %d" % n, font(bold=True, point_size=11),
                             name="headingSens%d" % n),
                       display("nameSens%d" % n, "%s name" % s, font(bold=True)),
                       no_data("noDataSens%d" % n, "%s no data" % s, size("minimumSize", 90, 0),
                               size("maximumSize", 90, 16777215)),
                       button("resetSens%d" % n, "Reset", "%s reset" % s),
                   ], margins=(8, 4, 6, 4), spacing=8, stretch=[0, 1, 0, 0])])

    values = [
        ("setValueSens", "Set value", double_spin("setValueSens%d" % n, "%s set value" % s)),
        ("tolSens", "Tolerance", double_spin("tolSens%d" % n, "%s tolerance" % s)),
        None,
        ("gfSens", "GF", display("gfSens%d" % n, "%s GF" % s, align_right=True)),
        ("ppSens", "PP", display("ppSens%d" % n, "%s PP" % s, align_right=True)),
        ("meanSens", "Mean", display("meanSens%d" % n, "%s mean" % s, align_right=True)),
        ("sdSens", "SD", display("sdSens%d" % n, "%s standard deviation" % s, align_right=True)),
        ("outTolSens", "Out of tol. %",
         display("outTolSens%d" % n, "%s out of tolerance" % s, align_right=True)),
    ]
    cells = []
    row = 0
    for v in values:
        if v is None:
            cells.append((row, 0, vspacer(form, 6), 1, 2))
        else:
            base, caption, field = v
            field.append(size("minimumSize", 110, 0))
            field.append(size("maximumSize", 130, 16777215))
            cells.append((row, 0, label(form, caption, buddy="%s%d" % (base, n))))
            cells.append((row, 1, field))
        row += 1
    cells.append((row, 0, vspacer(form), 1, 2))
    chart = strip_chart(form, "chartSens%d" % n, "%s chart" % s, size("minimumSize", 300, 160))
    cells.append((0, 2, chart, row + 1, 1))
    body = grid(form, cells, margins=0, hspacing=6, vspacing=4, colstretch=[0, 0, 1])

    link = hbox(form, [
        label(form, "COM port", buddy="comPortSens%d" % n),
        display("comPortSens%d" % n, "%s COM port" % s, size("maximumSize", 60, 16777215)),
        label(form, "IP address", buddy="ipAddressSens%d" % n),
        display("ipAddressSens%d" % n, "%s IP address" % s, size("minimumSize", 120, 0),
                size("maximumSize", 160, 16777215)),
        label(form, "Status", buddy="statusSens%d" % n),
        display("statusSens%d" % n, "%s status" % s, help_menu()),
    ], spacing=6, stretch=[0, 0, 0, 0, 0, 1])

    content = vbox(form, [body, link], margins=(8, 6, 8, 8), spacing=6, stretch=[1, 0])
    return frame("groupSens%d" % n, children=[
        vbox(form, [header, container(form, content, name="bodySens%d" % n)], margins=1, spacing=0,
             stretch=[0, 1])])


def sensor_page(name, first):
    form = Form(name)
    cells = []
    for i in range(4):
        cells.append((i // 2, i % 2, sensor_group(form, first + i)))
    top = widget("QWidget", name, rect(0, 0, PAGE_W, PAGE_H),
                 size("minimumSize", PAGE_W, PAGE_H), size("maximumSize", PAGE_W, PAGE_H),
                 # Opaque: the page covers the main window's hint beneath it.
                 boolean("autoFillBackground", True),
                 string("windowTitle", "Sensors %d to %d" % (first, first + 3)),
                 children=[grid(form, cells, margins=6, spacing=6, colstretch=[1, 1],
                                rowstretch=[1, 1])])
    return form, top


# --------------------------------------------------------------------------------------------
# Dialogs

CHANGES_NOTE = ("Changes take effect at once. Save them with File > Save configuration.")


def sensor_settings():
    form = Form("sensconfpanel")
    headings = [(0, 1, "Sensor"), (1, 1, "Name"), (2, 2, "Set value"), (4, 2, "Tolerance"),
                (6, 1, "Reset"), (7, 1, "Protocol"), (8, 1, "COM port"), (9, 1, "Baud rate"),
                (10, 1, "IP address"), (11, 1, "Port number")]
    cells = [(0, col, label(form, text, bold=True), 1, span) for col, span, text in headings]
    for n in range(1, 9):
        s = "Settings sensor %d" % n
        row = [
            check("cfgEnableSens%d" % n, "SENSOR %d" % n, "%s enable" % s),
            line_edit("cfgNameSens%d" % n, "%s name" % s, size("minimumSize", 150, 0)),
            check("cfgFixSetValueSens%d" % n, "fixed", "%s fixed set value" % s),
            double_spin("cfgSetValueSens%d" % n, "%s set value" % s, size("minimumSize", 100, 0)),
            check("cfgFixTolSens%d" % n, "fixed", "%s fixed tolerance" % s),
            double_spin("cfgTolSens%d" % n, "%s tolerance" % s, size("minimumSize", 100, 0)),
            check("cfgEnaResetSens%d" % n, "reset", "%s reset enable" % s),
            display("cfgProtocolSens%d" % n, "%s protocol" % s, size("maximumSize", 80, 16777215)),
            display("cfgComPortSens%d" % n, "%s COM port" % s, size("maximumSize", 70, 16777215)),
            display("cfgBaudRateSens%d" % n, "%s baud rate" % s, size("maximumSize", 80, 16777215)),
            display("cfgIpAddressSens%d" % n, "%s IP address" % s, size("minimumSize", 130, 0)),
            display("cfgPortNumberSens%d" % n, "%s port number" % s,
                    size("maximumSize", 90, 16777215)),
            button("cfgConnectionSens%d" % n, "Connection...", "%s connection" % s),
        ]
        cells.extend((n, col, w) for col, w in enumerate(row))
    table = grid(form, cells, hspacing=8, vspacing=6, colstretch=[0, 2] + [0] * 8 + [1, 0, 0])
    layout = vbox(form, [table, vspacer(form), note(form, CHANGES_NOTE)], margins=12, spacing=10)
    return form, dialog(form, "Sensor settings", layout, 1240, 310)


# --------------------------------------------------------------------------------------------

BUILDERS = [
    lambda: sensor_page("sens1234panel", 1),
    lambda: sensor_page("sens5678panel", 5),
    sensor_settings,
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else FORMS_DIR
    for build in BUILDERS:
        form, top = build()
        path = os.path.join(out_dir, form.name + ".ui")
        write_form(form, top, path)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
