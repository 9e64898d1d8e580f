<?xml version="1.0" encoding="UTF-8"?>
<!-- The printable certification result list: the notice with the enterprise, period and counts, then
     one table row per certified invoice and the totals. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/body">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="head/title"/></title>
        <!-- A code, number, taxpayer number or amount is never broken across lines: the columns take
             the width of their values, and the printing turns a list too wide for the page on its side. -->
        <style type="text/css">th, td { white-space: nowrap; }</style>
      </head>
      <body>
        <h2 align="center"><xsl:value-of select="head/title"/></h2>
        <p>纳税人识别号：<xsl:value-of select="head/nsr"/>　企业名称：<xsl:value-of select="head/qymc"/></p>
        <p>认证期间：<xsl:value-of select="head/rq"/></p>
        <p><xsl:value-of select="head/dfs"/><xsl:value-of select="head/fs"/><xsl:value-of select="head/dse"/></p>
        <p><xsl:value-of select="head/qd"/></p>
        <table border="1" cellspacing="0" cellpadding="2" width="100%">
          <tr>
            <th>序号</th><th>发票代码</th><th>发票号码</th><th>购方税号</th><th>销方税号</th>
            <th>开票日期</th><th>金额</th><th>税额</th><th>提交次数</th>
          </tr>
          <xsl:for-each select="data/row">
            <tr>
              <td><xsl:value-of select="id"/></td><td><xsl:value-of select="dm"/></td>
              <td><xsl:value-of select="hm"/></td><td><xsl:value-of select="gf"/></td>
              <td><xsl:value-of select="xf"/></td><td><xsl:value-of select="kr"/></td>
              <td align="right"><xsl:value-of select="je"/></td><td align="right"><xsl:value-of select="se"/></td>
              <td align="center"><xsl:value-of select="cs"/></td>
            </tr>
          </xsl:for-each>
          <tr>
            <td colspan="6">合计：<xsl:value-of select="head/rows"/>份</td>
            <td align="right"><xsl:value-of select="head/je_sum"/></td>
            <td align="right"><xsl:value-of select="head/se_sum"/></td>
            <td></td>
          </tr>
        </table>
        <p><xsl:value-of select="head/tbtx"/></p>
        <p align="right"><xsl:value-of select="head/drq"/></p>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
