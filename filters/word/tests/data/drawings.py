import base64
png=base64.b64encode(open('pictures-png.png','rb').read()).decode()
gs='draw:style-name="gr1"'
body=f'''
<text:p>Shapes follow.<draw:rect {gs} text:anchor-type="paragraph" draw:z-index="0" svg:x="0.5in" svg:y="0.25in" svg:width="1in" svg:height="0.5in"/></text:p>
<text:p>An ellipse.<draw:ellipse {gs} text:anchor-type="paragraph" draw:z-index="1" svg:x="2in" svg:y="0.1in" svg:width="1.5in" svg:height="0.75in"/></text:p>
<text:p>A line.<draw:line draw:style-name="gr2" text:anchor-type="paragraph" draw:z-index="2" svg:x1="0.5in" svg:y1="0.2in" svg:x2="3in" svg:y2="0.6in"/></text:p>
<text:p>A triangle.<draw:custom-shape {gs} text:anchor-type="paragraph" draw:z-index="3" svg:x="1in" svg:y="0.2in" svg:width="1in" svg:height="1in"><draw:enhanced-geometry draw:type="isosceles-triangle" svg:viewBox="0 0 21600 21600" draw:modifiers="10800" draw:enhanced-path="M ?f0 0 L 21600 21600 0 21600 Z N"><draw:equation draw:name="f0" draw:formula="$0 "/></draw:enhanced-geometry></draw:custom-shape></text:p>
<text:p>A rotated rectangle.<draw:rect {gs} text:anchor-type="paragraph" draw:z-index="4" svg:width="1in" svg:height="0.5in" draw:transform="rotate (0.5235987756) translate (1in 1in)"/></text:p>
<text:p>A group.<draw:g text:anchor-type="paragraph" draw:z-index="5"><draw:rect {gs} svg:x="1in" svg:y="0.2in" svg:width="0.8in" svg:height="0.4in"/><draw:ellipse {gs} svg:x="2in" svg:y="0.4in" svg:width="0.6in" svg:height="0.6in"/></draw:g></text:p>
<text:p>A picture.<draw:frame text:anchor-type="paragraph" draw:z-index="6" svg:x="1in" svg:y="0.1in" svg:width="1in" svg:height="0.5in"><draw:image><office:binary-data>{png}</office:binary-data></draw:image></draw:frame></text:p>
<text:p>A text box.<draw:frame draw:style-name="fr1" text:anchor-type="paragraph" draw:z-index="7" svg:x="0.5in" svg:y="0.1in" svg:width="2in" svg:height="1in"><draw:text-box><text:p>First line of the box.</text:p><text:p>Second line.</text:p><text:p>Third line.</text:p></draw:text-box></draw:frame></text:p>
<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/><table:table-row><table:table-cell office:value-type="string"><text:p>Cell<draw:rect {gs} text:anchor-type="paragraph" draw:z-index="8" svg:x="0.1in" svg:y="0.1in" svg:width="0.5in" svg:height="0.25in"/></text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Other cell</text:p></table:table-cell></table:table-row></table:table>
<text:p>The end.</text:p>'''
doc=f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles><draw:marker draw:name="Arrow" svg:viewBox="0 0 20 30" svg:d="M10 0l-10 30h20z"/></office:styles>
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366cc" svg:stroke-color="#000000" style:wrap="run-through" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties svg:stroke-color="#cc0000" draw:marker-end="Arrow" draw:marker-end-width="0.1in" style:wrap="run-through"/></style:style>
<style:style style:name="fr1" style:family="graphic"><style:graphic-properties fo:border="0.02in solid #000000" style:wrap="none"/></style:style>
</office:automatic-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>
'''
open('drawings.fodt','w').write(doc)
