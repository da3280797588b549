#!/usr/bin/env python3
# Writes embed.odt: a text document whose two paragraphs each hold an embedded
# object as a character, a text document ("Embedded words here.") and a
# spreadsheet (42 and "cell text"), for soffice to save as embed.doc.
import zipfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink"')


def content(body):
    return (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {NS} office:version="1.3">'
            f'<office:body>{body}</office:body></office:document-content>')


def frame(name):
    return (f'<draw:frame text:anchor-type="as-char" svg:width="2in" svg:height="1in"><draw:object '
            f'xlink:href="./{name}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>')


main = content('<office:text><text:p>Before the text ' + frame("Object 1") + ' after the text.</text:p>'
               '<text:p>Before the sheet ' + frame("Object 2") + ' after the sheet.</text:p></office:text>')
text = content('<office:text><text:p>Embedded words here.</text:p></office:text>')
sheet = content('<office:spreadsheet><table:table table:name="S"><table:table-row><table:table-cell '
                'office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>'
                '<table:table-cell office:value-type="string"><text:p>cell text</text:p></table:table-cell>'
                '</table:table-row></table:table></office:spreadsheet>')
entries = [("/", "application/vnd.oasis.opendocument.text"), ("content.xml", "text/xml"),
           ("Object 1/", "application/vnd.oasis.opendocument.text"), ("Object 1/content.xml", "text/xml"),
           ("Object 2/", "application/vnd.oasis.opendocument.spreadsheet"), ("Object 2/content.xml", "text/xml")]
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">' +
            "".join(f'<manifest:file-entry manifest:full-path="{p}" manifest:media-type="{t}"/>' for p, t in entries) +
            '</manifest:manifest>')
with zipfile.ZipFile("embed.odt", "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
    z.writestr("content.xml", main)
    z.writestr("Object 1/content.xml", text)
    z.writestr("Object 2/content.xml", sheet)
    z.writestr("META-INF/manifest.xml", manifest)
