#!/usr/bin/env python3
# Writes the two OpenDocument files the fixtures are made from: memo.odt, a text
# document holding a spreadsheet object of four rows, and chart.ods, a sheet of three
# labelled numbers with a bar chart of them.
import zipfile
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"')


def package(path, mime, content, objectMime, objectContent):
    manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type="%s"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '<manifest:file-entry manifest:full-path="Object 1/" manifest:media-type="%s"/>'
                '<manifest:file-entry manifest:full-path="Object 1/content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>') % (mime, objectMime)
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), mime)
        z.writestr('content.xml', content, zipfile.ZIP_DEFLATED)
        z.writestr('Object 1/content.xml', objectContent, zipfile.ZIP_DEFLATED)
        z.writestr('META-INF/manifest.xml', manifest, zipfile.ZIP_DEFLATED)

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
chartRows = [('a', 1), ('b', 4), ('c', 9)]
chartCells = ''.join('<table:table-row><table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                '<table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p></table:table-cell>'
                '</table:table-row>' % (a, b, b) for a, b in chartRows)
chartContent = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + NS + '><office:body><office:spreadsheet>'
           '<table:table table:name="Sheet1"><table:shapes><draw:frame draw:name="Chart1" svg:x="4cm" svg:y="1cm" '
           'svg:width="10cm" svg:height="6cm"><draw:object draw:notify-on-update-of-ranges="Sheet1.A1:Sheet1.B3" '
           'xlink:href="./Object 1" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>'
           '</table:shapes>' + chartCells + '</table:table></office:spreadsheet></office:body></office:document-content>')
chart = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + NS + '><office:body><office:chart>'
         '<chart:chart svg:width="10cm" svg:height="6cm" chart:class="chart:bar">'
         '<chart:plot-area table:cell-range-address="Sheet1.A1:Sheet1.B3" chart:data-source-has-labels="none">'
         '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories '
         'table:cell-range-address="Sheet1.A1:Sheet1.A3"/></chart:axis>'
         '<chart:axis chart:dimension="y" chart:name="primary-y"/>'
         '<chart:series chart:values-cell-range-address="Sheet1.B1:Sheet1.B3" chart:class="chart:bar"/>'
         '</chart:plot-area></chart:chart></office:chart></office:body></office:document-content>')

package('memo.odt', 'application/vnd.oasis.opendocument.text', text,
        'application/vnd.oasis.opendocument.spreadsheet', sheet)
package('chart.ods', 'application/vnd.oasis.opendocument.spreadsheet', chartContent,
        'application/vnd.oasis.opendocument.chart', chart)
