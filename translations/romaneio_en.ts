<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>MessageBox</name>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>Pesquisa</name>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Uppercase</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lowercase</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>&amp;Retry</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>&amp;Ignore</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;o to All</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Yes to &amp;All</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>TF_PesquisaGlobal5</name>
    <message>
        <source>A coluna &quot;%1&quot; é numérica: &quot;%2&quot; não é um número.</source>
        <translation>The column &quot;%1&quot; is numeric: &quot;%2&quot; is not a number.</translation>
    </message>
</context>
<context>
    <name>TF_Preview</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Gravando o arquivo PDF...</source>
        <translation>Writing the PDF file...</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Printing...</translation>
    </message>
</context>
<context>
    <name>romaneio::errors::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical details</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.</source>
        <translation>The connection to the database was lost. Close the system and sign in again.</translation>
    </message>
</context>
<context>
    <name>romaneio::errors::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::DateEdit</name>
    <message>
        <source>A data %1 não é válida. Por favor, verifique!</source>
        <translation>The date %1 is not valid. Please check!</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::Guard</name>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Consult_Form5</name>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>&amp;Detalhes</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Exibir detalhes do item selecionado</source>
        <translation>Show the details of the selected item</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir os dados da consulta</source>
        <translation>Print the data of the query</translation>
    </message>
    <message>
        <source>&amp;Gráfico</source>
        <translation>&amp;Chart</translation>
    </message>
    <message>
        <source>Exibir o gráfico da consulta</source>
        <translation>Show the chart of the query</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a Title&gt;</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Preview</name>
    <message>
        <source>&apos;%1&apos; não é um número de página válido</source>
        <translation>&apos;%1&apos; is not a valid page number</translation>
    </message>
    <message>
        <source>Página %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Busca interrompida.</source>
        <translation>Search stopped.</translation>
    </message>
    <message>
        <source>Procurando &quot;%1&quot;... página %2</source>
        <translation>Searching for &quot;%1&quot;... page %2</translation>
    </message>
    <message>
        <source>Nenhuma ocorrência de &quot;%1&quot;.</source>
        <translation>No match for &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Ocorrência %1 de %2</source>
        <translation>Match %1 of %2</translation>
    </message>
    <message>
        <source>Ocorrência na página %1 (contando...)</source>
        <translation>Match on page %1 (counting...)</translation>
    </message>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Paginação</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Primeira página</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Página anterior</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Ir para a página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Próxima página</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Última página</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Largura da Página</source>
        <translation>Page Width</translation>
    </message>
    <message>
        <source>Página Inteira</source>
        <translation>Whole Page</translation>
    </message>
    <message>
        <source>Tamanho Normal</source>
        <translation>Normal Size</translation>
    </message>
    <message>
        <source>Í&amp;ndice</source>
        <translation>&amp;Outline</translation>
    </message>
    <message>
        <source>Mostrar o índice do relatório</source>
        <translation>Show the outline of the report</translation>
    </message>
    <message>
        <source>Localizar:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Ocorrência anterior (Shift+F3)</source>
        <translation>Previous match (Shift+F3)</translation>
    </message>
    <message>
        <source>Próxima ocorrência (F3)</source>
        <translation>Next match (F3)</translation>
    </message>
    <message>
        <source>Ignorar acentos e maiúsculas</source>
        <translation>Ignore accents and case</translation>
    </message>
    <message>
        <source>Imprime</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Ir para página ...</source>
        <translation>Go to page ...</translation>
    </message>
    <message>
        <source>Localizar ...</source>
        <translation>Find ...</translation>
    </message>
    <message>
        <source>Localizar próxima</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>Localizar anterior</source>
        <translation>Find previous</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Print_Form5</name>
    <message>
        <source>Relatorio</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>&amp;Visualiza</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Envia</source>
        <translation>&amp;Send</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Exibir o relatório em vídeo</source>
        <translation>View the report on video</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Enviar E-mail</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>Fechar a janela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>O Arquivo informado já existe. 
Deseja sobrescrever o arquivo existente?</source>
        <translation>The file given already exists. 
Do you want to overwrite the existing file?</translation>
    </message>
    <message>
        <source>.:: Processo Concluído ::.</source>
        <translation>.:: Process Completed ::.</translation>
    </message>
    <message>
        <source>Exportação concluída! 
Deseja visualizar a planilha?</source>
        <translation>Export completed! 
Do you want to view the spreadsheet?</translation>
    </message>
    <message>
        <source>Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.
</source>
        <translation>Error Writing the File! Please check that Office or OpenOffice is installed.
</translation>
    </message>
    <message>
        <source>Exportação cancelada: o arquivo %1 não foi alterado.</source>
        <translation>Export cancelled: the file %1 was not changed.</translation>
    </message>
    <message>
        <source>Relatório exportado com sucesso</source>
        <translation>Report exported successfully</translation>
    </message>
    <message>
        <source>Índice de campo fora dos limites (%1 colunas, %2 campos).</source>
        <translation>Field index out of bounds (%1 columns, %2 fields).</translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Warning ::.</translation>
    </message>
    <message>
        <source>Não foi possível iniciar o Microsoft Excel ou o OpenOffice.
Verifique se algum destes softwares estão instalado!</source>
        <translation>Microsoft Excel or OpenOffice could not be started.
Please check that one of them is installed!</translation>
    </message>
    <message>
        <source>E&amp;xportar</source>
        <translation>Expor&amp;t</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_RelatorioExportar</name>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>&amp;Salvar</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Caminho</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Não foi informado o caminho para salvar o arquivo. Por favor, verifique!</source>
        <translation>No path was given to save the file. Please check!</translation>
    </message>
</context>
<context>
    <name>romaneio::forms::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
</context>
<context>
    <name>romaneio::library::Library</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server date/time is very different from the local computer.</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::Coluna</name>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Razão Social</source>
        <translation>Company Name</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Número</source>
        <translation>Number</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search Mode:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Searches the whole content of the field</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Searches the start of the field</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Searches the end of the field</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal2</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal5</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Índice de lista fora dos limites (%1)</source>
        <translation>List index out of bounds (%1)</translation>
    </message>
</context>
<context>
    <name>romaneio::lookup::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Unselect All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>romaneio::packinglist::TF_RomaneioProducaoLinha</name>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>É necessário informar a família! </source>
        <translation>The family must be given! </translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Data de Produção</source>
        <translation>Production Date</translation>
    </message>
    <message>
        <source>Linha de Produção</source>
        <translation>Production Line</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Família</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Produto</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Ordem Produção</source>
        <translation>Production Order</translation>
    </message>
    <message>
        <source>Local de Produção</source>
        <translation>Production Place</translation>
    </message>
    <message>
        <source>.:: Advertência ::.</source>
        <translation>.:: Warning ::.</translation>
    </message>
    <message>
        <source>Romaneio de Produção</source>
        <translation>Production Packing List</translation>
    </message>
    <message>
        <source>Pesquisar (F3)</source>
        <translation>Search (F3)</translation>
    </message>
    <message>
        <source>Listar caixas estornadas pela requisição de produtos</source>
        <translation>List boxes reversed by the product requisition</translation>
    </message>
    <message>
        <source>Opções de Impressão</source>
        <translation>Print Options</translation>
    </message>
    <message>
        <source>Analítico</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Sintético por Data</source>
        <translation>Summary by Date</translation>
    </message>
    <message>
        <source>Sintético por Período</source>
        <translation>Summary by Period</translation>
    </message>
    <message>
        <source>A data inicial é posterior à data final. Por favor, verifique!</source>
        <translation>The start date is after the end date. Please check!</translation>
    </message>
    <message>
        <source>A empresa %1 não existe.</source>
        <translation>Company %1 does not exist.</translation>
    </message>
    <message>
        <source>A empresa %1 não está entre as empresas permitidas ao usuário.</source>
        <translation>Company %1 is not among the companies the user may see.</translation>
    </message>
</context>
<context>
    <name>romaneio::report::FileError</name>
    <message>
        <source>não há permissão para gravar nesta pasta</source>
        <translation>there is no permission to write in this folder</translation>
    </message>
    <message>
        <source>a pasta está num disco somente de leitura</source>
        <translation>the folder is on a read-only disk</translation>
    </message>
    <message>
        <source>não há espaço suficiente no disco</source>
        <translation>there is not enough space on the disk</translation>
    </message>
    <message>
        <source>a pasta não existe</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>é uma pasta</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>o nome do arquivo é longo demais</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>erro %1 do sistema</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo &quot;%1&quot;</source>
        <translation>Could not write the file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>o arquivo passaria do tamanho máximo permitido a este programa</source>
        <translation>the file would pass the largest size this program may write</translation>
    </message>
    <message>
        <source>é um link simbólico, e nenhum arquivo é gravado através de um link</source>
        <translation>it is a symbolic link, and no file is written through a link</translation>
    </message>
    <message>
        <source>não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)</source>
        <translation>it is not a regular file (it is a FIFO, a device or a socket)</translation>
    </message>
    <message>
        <source>o arquivo é somente de leitura</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>a pasta não aceita arquivos novos</source>
        <translation>the folder takes no new files</translation>
    </message>
</context>
<context>
    <name>romaneio::report::Viewer</name>
    <message>
        <source>Gerando página %1 ...</source>
        <translation>Making page %1 ...</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Página %1 de …</source>
        <translation>Page %1 of …</translation>
    </message>
    <message>
        <source>Relatório enviado para a impressora.</source>
        <translation>Report sent to the printer.</translation>
    </message>
</context>
</TS>
