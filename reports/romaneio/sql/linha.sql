SELECT *
  FROM (SELECT l.id_linha_producao,
               l.id_linha_producao||' - '||NVL(l.descricao, '') descricao,
               l.codigo_empresa
          FROM velor_pcp.linha_producao l,
               velor_fis.empresa e
         WHERE e.codigo_empresa = l.codigo_empresa
           AND l.codigo_empresa IN (SELECT codigo_empresa FROM velor.empresas_permitidas)
           AND l.codigo_empresa = decode(:codigo_empresa, 0, l.codigo_empresa,:codigo_empresa)
        UNION
        SELECT 0 id_linha_producao,
               '0 - TODAS' descricao,
               0 codigo_empresa
          FROM dual)
 ORDER BY descricao
