# Writes drawtext.fodt: a group of a rectangle holding two paragraphs of text
# (the second bold, 14 pt, red) and an ellipse holding one, anchored to a paragraph.
gs='draw:style-name="gr1"'
body=f'''
<text:p>A group with text.<draw:g text:anchor-type="paragraph" draw:z-index="0"><draw:rect {gs} svg:x="0.5in" svg:y="0.2in" svg:width="2in" svg:height="1in"><text:p>Boxed words</text:p><text:p><text:span text:style-name="T1">Bold red line</text:span></text:p></draw:rect><draw:ellipse {gs} svg:x="3in" svg:y="0.4in" svg:width="1.5in" svg:height="0.8in"><text:p>Round text</text:p></draw:ellipse></draw:g></text:p>
<text:p>The end.</text:p>'''
doc=f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffffcc" svg:stroke-color="#000000" style:wrap="run-through" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" style:vertical-pos="from-top" style:vertical-rel="paragraph"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="14pt" fo:color="#ff0000"/></style:style>
</office:automatic-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>
'''
open('drawtext.fodt','w').write(doc)
