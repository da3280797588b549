#!/usr/bin/env python3
# Writes memo.odt: a text document holding a spreadsheet object of four rows.
import zipfile
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"')
text = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + NS + '><office:body><office:text>'
        '<text:p>Memo with a sheet:</text:p><text:p><draw:frame draw:name="Sheet" text:anchor-type="as-char" '
        'svg:width="8cm" svg:height="3cm"><draw:object xlink:href="./Object 1" xlink:type="simple" '
        'xlink:show="embed" xlink:actuate="onLoad"/></draw:frame></text:p></office:text></office:body>'
        '</office:document-content>')
def cell(v):
    if isinstance(v, str) and v.startswith('='):
        return ('<table:table-cell table:formula="of:=SUM([.B2:.B3])" office:value-type="float" office:value="6.5">'
                '<text:p>6.5</text:p></table:table-cell>')
    if isinstance(v, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
    return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (v, v)
rows = [('item', 'cost'), ('pens', 2.5), ('paper', 4), ('total', '=sum')]
sheet = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + NS + '><office:body><office:spreadsheet>'
         '<table:table table:name="Costs">' + ''.join('<table:table-row>' + cell(a) + cell(b) + '</table:table-row>'
                                                       for a, b in rows) +
         '</table:table></office:spreadsheet></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '<manifest:file-entry manifest:full-path="Object 1/" '
            'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="Object 1/content.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')
with zipfile.ZipFile('memo.odt', 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
    z.writestr('content.xml', text, zipfile.ZIP_DEFLATED)
    z.writestr('Object 1/content.xml', sheet, zipfile.ZIP_DEFLATED)
    z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)
