"""Reads an xlsx workbook the way other programs do and prints what it holds, one record a line,
fields separated by tabs (tab, line feed, carriage return and backslash escaped as \\t \\n \\r \\\\):

  SHEET    index name                     sheets as openpyxl opens them
  CELL     sheet cell text                every cell with a value
  PICTURE  sheet cell part bytes          every picture, with the cell of its top-left corner
  SELECTED sheet                         a sheet whose tab is selected (more than one groups them)
  AREA     sheet formula                  the print area of a sheet that has one, as written
  ENTRY    name sha256                    every package entry
  PROBLEM  text                           anything that breaks the package: a relationship to a
                                          missing part, a part without content type, an XML part
                                          that does not parse, a warning of openpyxl
Usage: python3 xlsx_dump.py WORKBOOK
"""

import hashlib
import posixpath
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

NS_CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
NS_PR = "{http://schemas.openxmlformats.org/package/2006/relationships}"
NS_MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
NS_R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
NS_XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
NS_A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def esc(text):
    return str(text).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def out(*fields):
    print("\t".join(esc(f) for f in fields))


def column_name(col):
    name = ""
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def resolve(source, target):
    if target.startswith("/"):
        return target[1:]
    return posixpath.normpath(posixpath.join(posixpath.dirname(source), target))


def rels_name(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def main(path):
    z = zipfile.ZipFile(path)
    names = z.namelist()
    if len(names) != len(set(names)):
        out("PROBLEM", "duplicate entries")
    present = set(names)
    for name in names:
        out("ENTRY", name, hashlib.sha256(z.read(name)).hexdigest())

    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.findall(NS_CT + "Default")}
    overrides = {o.get("PartName").lstrip("/").lower() for o in types.findall(NS_CT + "Override")}
    for o in overrides:
        if o not in {n.lower() for n in names}:
            out("PROBLEM", "content type of a missing part: " + o)
    for name in names:
        if name == "[Content_Types].xml" or name.endswith("/"):
            continue
        if name.lower() not in overrides and name.rsplit(".", 1)[-1].lower() not in defaults:
            out("PROBLEM", "no content type: " + name)
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                ET.fromstring(z.read(name))
            except ET.ParseError as e:
                out("PROBLEM", "not well-formed: %s (%s)" % (name, e))

    rels = {}
    for name in names:
        if not name.endswith(".rels"):
            continue
        folder = posixpath.dirname(posixpath.dirname(name))
        source = posixpath.join(folder, posixpath.basename(name)[:-5]) if folder else posixpath.basename(name)[:-5]
        if posixpath.basename(name) == ".rels":
            source = ""
        elif source not in present:
            out("PROBLEM", "relationships of a missing part: " + name)
        for r in ET.fromstring(z.read(name)):
            if r.get("TargetMode") == "External":
                continue
            target = resolve(source if source else "x", r.get("Target")) if source else r.get("Target").lstrip("/")
            if target not in present:
                out("PROBLEM", "%s: %s points to missing %s" % (name, r.get("Id"), target))
            rels[(source, r.get("Id"))] = (r.get("Type").rsplit("/", 1)[-1], target)

    # Sheets in workbook order, then their drawings' pictures.
    workbook = next(t for (s, _), (kind, t) in rels.items() if s == "" and kind == "officeDocument")
    book = ET.fromstring(z.read(workbook))
    sheet_parts = []
    for sheet in book.find(NS_MAIN + "sheets"):
        sheet_parts.append(rels.get((workbook, sheet.get(NS_R + "id")), (None, None))[1])
    names = book.find(NS_MAIN + "definedNames")
    for name in names if names is not None else []:
        if name.get("name") == "_xlnm.Print_Area" and name.get("localSheetId") is not None:
            out("AREA", name.get("localSheetId"), name.text)
    for index, part in enumerate(sheet_parts):
        if part is None:
            out("PROBLEM", "sheet %d has no part" % (index + 1))
            continue
        ws = ET.fromstring(z.read(part))
        if any(v.get("tabSelected") in ("1", "true") for v in ws.iter(NS_MAIN + "sheetView")):
            out("SELECTED", index)
        drawing = ws.find(NS_MAIN + "drawing")
        if drawing is None:
            continue
        kind, drawing_part = rels.get((part, drawing.get(NS_R + "id")), (None, None))
        if drawing_part not in present:
            continue
        wsdr = ET.fromstring(z.read(drawing_part))
        for anchor in list(wsdr):
            frm = anchor.find(NS_XDR + "from")
            blip = anchor.find(".//" + NS_A + "blip")
            if frm is None or blip is None:
                continue
            cell = column_name(int(frm.find(NS_XDR + "col").text) + 1) + str(int(frm.find(NS_XDR + "row").text) + 1)
            kind, media = rels.get((drawing_part, blip.get(NS_R + "embed")), (None, None))
            size = len(z.read(media)) if media in present else -1
            out("PICTURE", index, cell, media, size)

    import openpyxl
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        wb = openpyxl.load_workbook(path)
    for w in caught:
        out("PROBLEM", "openpyxl: %s" % w.message)
    for index, ws in enumerate(wb.worksheets):
        out("SHEET", index, ws.title)
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    out("CELL", index, c.coordinate, c.value)


if __name__ == "__main__":
    main(sys.argv[1])
