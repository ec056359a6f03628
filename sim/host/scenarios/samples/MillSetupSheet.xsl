<?xml version="1.0" encoding="utf-8"?>
<!-- Setup sheet template of the demo's mill (a sample for the sandbox host). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <html><body>
      <h1>Setup sheet: <xsl:value-of select="/setup/part"/></h1>
      <xsl:for-each select="/setup/tool"><p><xsl:value-of select="@number"/>: <xsl:value-of select="@name"/></p></xsl:for-each>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
