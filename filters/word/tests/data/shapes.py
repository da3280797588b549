# Writes shapes.fodt: drawing objects anchored as characters, which soffice saves
# in a Word file as SHAPE fields around a drawing anchor and a stand-in picture.
import base64
png = base64.b64encode(open('pictures-png.png', 'rb').read()).decode()
gs = 'draw:style-name="gr1"'
body = f'''
<text:p>Before a rectangle <draw:rect {gs} text:anchor-type="as-char" draw:z-index="0" svg:width="1in" svg:height="0.5in"/> after it.</text:p>
<text:p>Before a picture <draw:g text:anchor-type="as-char" draw:z-index="1"><draw:frame svg:x="0in" svg:y="0in" svg:width="1in" svg:height="0.5in"><draw:image><office:binary-data>{png}</office:binary-data></draw:image></draw:frame></draw:g> after it.</text:p>
''' + ''.join(f'<text:p>Line {i} of the text that follows the shapes.</text:p>' for i in range(1, 41)) + '''
<text:p>The end.</text:p>'''
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366cc" svg:stroke-color="#000000" style:vertical-pos="top" style:vertical-rel="baseline"/></style:style>
</office:automatic-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>
'''
open('shapes.fodt', 'w').write(doc)
